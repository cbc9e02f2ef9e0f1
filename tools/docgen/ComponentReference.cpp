#include "tools/docgen/ComponentReference.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>

#include "engine/core/Layers.h"
#include "engine/scene/JsonReflector.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Registry.h"
#include "tools/docgen/HeaderIndex.h"

namespace docgen {
namespace {

using json = nlohmann::json;

// A field as reflect() declares it: its name, its JSON type, and for records
// and arrays of records, the fields inside.
struct Node {
    std::string name;
    std::string type;
    bool required = false;
    bool array = false;
    bool record = false;  // a record, or an array of records
    std::vector<Node> children;
};

std::string withoutNamespace(std::string s) {
    const std::size_t colons = s.rfind("::");
    return colons == std::string::npos ? s : s.substr(colons + 2);
}

std::string demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                             std::free);
    return withoutNamespace(status == 0 && d ? d.get() : name);
}

// Reads the shape of a component's fields. Arrays are given one element so
// their element type is visited too.
class SchemaReader : public engine::Reflector {
public:
    std::vector<Node> read(engine::Component& c) {
        root_.children.clear();
        stack_ = {&root_};
        c.reflect(*this);
        return root_.children;
    }

    void visit(const char* n, bool&, engine::FieldFlags f) override { leaf(n, "bool", f); }
    void visit(const char* n, int&, engine::FieldFlags f) override { leaf(n, "int", f); }
    void visit(const char* n, float&, engine::FieldFlags f) override { leaf(n, "float", f); }
    void visit(const char* n, double&, engine::FieldFlags f) override { leaf(n, "float", f); }
    void visit(const char* n, std::string&, engine::FieldFlags f) override { leaf(n, "text", f); }
    void visit(const char* n, engine::Vec2&, engine::FieldFlags f) override {
        leaf(n, "[x, y]", f);
    }
    void visit(const char* n, engine::Vec3&, engine::FieldFlags f) override {
        leaf(n, "[x, y, z]", f);
    }
    void visit(const char* n, engine::Color&, engine::FieldFlags f) override {
        leaf(n, "colour", f);
    }
    void visit(const char* n, engine::Ref<engine::Object>&, engine::FieldFlags f) override {
        leaf(n, "object path", f);
    }
    void visit(const char* n, engine::MethodCall&, engine::FieldFlags f) override {
        leaf(n, "method call", f);
    }
    void visitComponentRef(const char* n, const engine::ComponentRefSlot& slot,
                           engine::FieldFlags f) override {
        leaf(n, "path (" + demangle(slot.typeName) + ")", f);
    }
    void visitAsset(const char* n, engine::AssetRefBase&, const char* kind,
                    engine::FieldFlags f) override {
        leaf(n, std::string(kind) + " asset", f);
    }
    void visitEnum(const char* n, int&, std::span<const char* const> names,
                   engine::FieldFlags f) override {
        std::string t;
        for (const char* v : names) t += (t.empty() ? "" : " | ") + std::string("\"") + v + "\"";
        leaf(n, t, f);
    }
    bool beginArray(const char* n, std::size_t& size, engine::FieldFlags f) override {
        Node& a = add(n, "array", f);
        a.array = true;
        stack_.push_back(&a);
        size = 1;
        return true;
    }
    void beginElement(std::size_t) override {}
    void endElement() override {}
    void endArray() override { stack_.pop_back(); }
    bool beginRecord(const char* n, engine::FieldFlags f) override {
        if (!n) {
            // The element of an array of records: its fields go under the array.
            stack_.back()->record = true;
            stack_.back()->type = "array of records";
            stack_.push_back(stack_.back());
            return true;
        }
        Node& r = add(n, "record", f);
        r.record = true;
        stack_.push_back(&r);
        return true;
    }
    void endRecord() override { stack_.pop_back(); }
    bool writesFields() const override { return false; }

private:
    Node& add(const char* n, const std::string& type, engine::FieldFlags f) {
        Node& parent = *stack_.back();
        parent.children.push_back({n ? n : "", type, f.required});
        return parent.children.back();
    }
    void leaf(const char* n, const std::string& type, engine::FieldFlags f) {
        if (!n) {
            // An array's element.
            Node& a = *stack_.back();
            if (a.type == "array") a.type = "array of " + type;
            return;
        }
        add(n, type, f);
    }

    Node root_;
    std::vector<Node*> stack_;
};

// A default as a scene would write it: `[0, 0]` rather than `[0.0,0.0]`.
std::string compact(const json& j) {
    if (j.is_number_float()) {
        const double v = j.get<double>();
        if (std::abs(v) < 1e15 && v == std::floor(v))
            return std::to_string(static_cast<long long>(v));
        return j.dump();
    }
    if (j.is_array()) {
        std::string out = "[";
        for (std::size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + compact(j[i]);
        return out + "]";
    }
    if (j.is_object()) {
        if (j.empty()) return "{}";
        std::string out = "{ ";
        bool first = true;
        for (const auto& [k, v] : j.items()) {
            out += (first ? "" : ", ") + json(k).dump() + ": " + compact(v);
            first = false;
        }
        return out + " }";
    }
    return j.dump();
}

// The record type a member holds: "std::vector<engine::ParticleBurst>" ->
// "ParticleBurst".
std::string heldType(const std::string& memberType) {
    static const std::regex vec(R"(^(?:std::)?vector\s*<\s*(.*)\s*>$)");
    std::smatch m;
    std::string t = memberType;
    if (std::regex_match(t, m, vec)) t = m[1];
    return withoutNamespace(t);
}

struct Walk {
    const HeaderIndex& headers;
    std::vector<std::string>& problems;
    std::string component;
    std::vector<FieldRow>& rows;

    void fields(const std::vector<Node>& nodes, const ClassDecl& owner, const json& defaults,
                const std::string& prefix) {
        for (const Node& n : nodes) {
            FieldRow row;
            row.path = prefix + n.name;
            row.type = n.type;
            row.required = n.required;
            const ClassDecl* where = nullptr;
            const Member* m = headers.findMember(owner, n.name, &where);
            if (!m) {
                problems.push_back(owner.file + ": " + component + ": field \"" + row.path +
                                   "\" is not a member named " + n.name + " of " + owner.name +
                                   " or its bases; name the member as the scene does");
            } else if (m->comment.empty()) {
                problems.push_back(where->file + ":" + std::to_string(m->line) + ": " +
                                   where->name + "::" + m->name +
                                   " (a scene field) has no comment at the end of its line saying "
                                   "what it means");
            } else {
                row.meaning = m->comment;
            }
            const json* d =
                defaults.is_object() && defaults.contains(n.name) ? &defaults[n.name] : nullptr;
            if (!n.required && d) row.defaultValue = compact(*d);
            rows.push_back(row);
            if (!n.record) continue;
            const ClassDecl* rec = m ? headers.record(heldType(m->type), *where) : nullptr;
            if (!rec) {
                problems.push_back(owner.file + ": " + component + ": the record type of \"" +
                                   row.path + "\" (" + (m ? m->type : "?") +
                                   ") is not declared in a header");
                continue;
            }
            // Inside an array the defaults are those of the one element the
            // schema walk gave it.
            json inner = json::object();
            if (d && n.array && d->is_array() && !d->empty()) inner = (*d)[0];
            if (d && !n.array) inner = *d;
            fields(n.children, *rec, inner, row.path + (n.array ? "[]." : "."));
        }
    }
};

std::vector<std::string> methodsOf(const engine::ComponentRegistry::TypeInfo& info) {
    std::vector<std::string> out;
    for (const auto* t = &info; t; t = t->base)
        for (const auto& [name, arg] : t->methodArgument) {
            const std::string s = name + "(" + arg + ")";
            if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
        }
    std::sort(out.begin(), out.end());
    return out;
}

std::string cell(std::string s) {
    std::string out;
    for (char c : s) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

std::string folderOf(const std::string& header) {
    const std::size_t slash = header.rfind('/');
    return slash == std::string::npos ? header : header.substr(0, slash);
}

std::string anchor(const std::string& name) {
    std::string a;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c))) a += static_cast<char>(std::tolower(c));
    return a;
}

}  // namespace

std::vector<ComponentDoc> describeComponents(const HeaderIndex& headers,
                                             std::vector<std::string>& problems) {
    auto& reg = engine::ComponentRegistry::instance();
    std::vector<std::string> names = reg.typeNames();
    std::sort(names.begin(), names.end());
    std::vector<ComponentDoc> out;
    for (const auto& name : names) {
        const auto* info = reg.find(name);
        ComponentDoc doc;
        doc.name = name;
        const ClassDecl* cls = headers.component(name);
        if (!cls) {
            problems.push_back(name +
                               ": no single class of that name in the headers under "
                               "engine/ and game/");
            continue;
        }
        doc.header = cls->file;
        doc.meaning = firstSentence(cls->comment);
        if (doc.meaning.empty())
            problems.push_back(cls->file + ":" + std::to_string(cls->line) + ": " + name +
                               ": no comment above the class saying what it does");
        doc.methods = methodsOf(*info);

        std::unique_ptr<engine::Component> fresh = reg.make(name);
        engine::JsonWriter writer;
        const json defaults = writer.write(*fresh);
        std::unique_ptr<engine::Component> probe = reg.make(name);
        SchemaReader schema;
        const std::vector<Node> nodes = schema.read(*probe);
        // Element defaults come from the probe, whose arrays now hold one
        // new element each.
        Walk walk{headers, problems, name, doc.fields};
        walk.fields(nodes, *cls, writer.write(*probe), "");
        // Arrays show their real default, not the probe's one element.
        for (auto& row : doc.fields)
            if (row.path.find('.') == std::string::npos && defaults.contains(row.path) &&
                defaults[row.path].is_array() && !row.required)
                row.defaultValue = compact(defaults[row.path]);
        out.push_back(std::move(doc));
    }
    return out;
}

LayerTable currentLayers() {
    const engine::Layers& l = engine::Layers::current();
    LayerTable t;
    for (int a = 0; a < l.count(); ++a) {
        t.names.push_back(l.name(a));
        t.meet.emplace_back();
        for (int b = 0; b < l.count(); ++b) t.meet.back().push_back(engine::meetName(l.meet(a, b)));
    }
    return t;
}

std::string componentsMarkdown(const std::vector<ComponentDoc>& components,
                               const LayerTable& layers) {
    std::map<std::string, std::vector<const ComponentDoc*>> byFolder;
    for (const auto& c : components) byFolder[folderOf(c.header)].push_back(&c);

    std::string md;
    md += "# Components\n\n";
    md +=
        "<!-- Made by tools/docgen from the component registry and the header comments.\n"
        "     Do not edit: run `cmake --build --preset dev --target docs` to remake it. -->\n\n";
    md +=
        "Every component type a scene may name, with its fields as `reflect()` declares\n"
        "them. A field left out of a scene keeps the default shown; a required field\n"
        "must be written. How values are written (colours, paths, assets, method calls)\n"
        "is in [the scene format](scene-format.md); what a level must hold is in\n"
        "[Writing a level](writing-a-level.md).\n\n";
    md +=
        "Every object is in one physics layer, named by its `layer` in scene data\n"
        "(the first layer when left out). The layers and which pairs of them meet,\n"
        "as `content/settings.json` sets them ([physics layers](physics-layers.md)):\n\n";
    md += "|  |";
    for (const auto& n : layers.names) md += " " + n + " |";
    md += "\n|---|";
    for (std::size_t i = 0; i < layers.names.size(); ++i) md += "---|";
    md += "\n";
    for (std::size_t a = 0; a < layers.names.size(); ++a) {
        md += "| **" + layers.names[a] + "** |";
        for (const auto& m : layers.meet[a]) md += " " + m + " |";
        md += "\n";
    }
    md += "\nThe components, by folder:\n\n";
    for (const auto& [folder, list] : byFolder) {
        md += "- `" + folder + "`:";
        bool first = true;
        for (const ComponentDoc* c : list) {
            md += std::string(first ? " " : ", ") + "[" + c->name + "](#" + anchor(c->name) + ")";
            first = false;
        }
        md += "\n";
    }
    for (const auto& [folder, list] : byFolder) {
        md += "\n## " + folder + "\n";
        for (const ComponentDoc* c : list) {
            md += "\n### " + c->name + "\n\n";
            md += c->meaning + " (`" + c->header + "`)\n\n";
            if (c->fields.empty()) {
                md += "No scene fields.\n";
            } else {
                md += "| field | type | default | required | meaning |\n";
                md += "|---|---|---|---|---|\n";
                for (const auto& f : c->fields) {
                    md += "| `" + f.path + "` | " + cell(f.type) + " | " +
                          (f.defaultValue.empty() ? "" : "`" + cell(f.defaultValue) + "`") + " | " +
                          (f.required ? "yes" : "") + " | " + cell(f.meaning) + " |\n";
                }
            }
            if (!c->methods.empty()) {
                md += "\nMethods a button or an animation event may call:";
                bool first = true;
                for (const auto& m : c->methods) {
                    md += std::string(first ? " " : ", ") + "`" + m + "`";
                    first = false;
                }
                md += ".\n";
            }
        }
    }
    return md;
}

}  // namespace docgen
