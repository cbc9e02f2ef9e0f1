// The engine library is the sum of its modules; this file only gives the
// aggregate target a translation unit of its own.
namespace engine {
const char* engineName() { return "moonwake engine"; }
}  // namespace engine
