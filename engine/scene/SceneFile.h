#pragma once
#include <string>
#include <vector>

namespace engine {

class World;
class Object;

// Reads a scene file (content/scenes/*.json) and builds its objects as
// staged objects in `world`. Collects every problem in the file; on any
// problem nothing is kept and `error` holds one line per problem plus a
// summary line. The format is described in docs/scene-format.md.
bool buildSceneFile(World& world, const std::string& file, std::string& error);
// The same from text already in memory (`file` names it in messages).
bool buildSceneText(World& world, const std::string& file, const std::string& text,
                    std::string& error);

// Loads the templates a scene file names into the asset cache, and so the
// pictures they show, which start decoding if a window decodes ahead, and
// the sounds it names (a compressed one decodes on its own thread while
// sounds decode ahead). Reads nothing else and reports nothing: the scene's
// own build reports its problems.
void loadTemplatesNamedBy(const std::string& sceneFile);

// Registers the "template" asset kind (content/templates/*.json).
void registerTemplateAssets();

// Internal: builds a copy from a template root entry (nlohmann::json).
Object* buildTemplateCopy(World& world, const std::string& file, const void* rootEntry,
                          Object* parent, std::string& error);

}  // namespace engine
