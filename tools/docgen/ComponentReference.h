#pragma once
#include <string>
#include <vector>

namespace docgen {

class HeaderIndex;

// One scene field as a reference row. Record fields come after their
// record's row, as `record.field` (`list[].field` inside an array).
struct FieldRow {
    std::string path;
    std::string type;
    std::string defaultValue;  // compact JSON; "" for records and required fields
    bool required = false;
    std::string meaning;
};

struct ComponentDoc {
    std::string name;
    std::string header;  // e.g. "game/flight/AddGravity.h"
    std::string meaning;
    std::vector<FieldRow> fields;
    std::vector<std::string> methods;  // "setText(string)", for buttons and events
};

// Every type in the component registry with its fields, types and defaults
// (read from a new instance through its reflect()) and the meanings from the
// headers: the first sentence of the comment above the class, and the
// comment at the end of each field's declaration. Each scene field must be
// a member of the same name. What cannot be found goes into `problems`, one
// line each, naming the header, the component and the field.
std::vector<ComponentDoc> describeComponents(const HeaderIndex& headers,
                                             std::vector<std::string>& problems);

// The physics layers as the settings file sets them: the names in order,
// and for each pair the word of docs/physics-layers.md ("never", ...).
struct LayerTable {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> meet;
};
LayerTable currentLayers();

// docs/components.md.
std::string componentsMarkdown(const std::vector<ComponentDoc>& components,
                               const LayerTable& layers);

}  // namespace docgen
