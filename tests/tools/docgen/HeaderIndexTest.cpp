// What the component reference reads from a header: classes, their bases,
// the comment above each class and the comment at the end of each member.
#include <gtest/gtest.h>

#include "tools/docgen/HeaderIndex.h"

namespace {

// A header held as text and never compiled, so Reflector, Vec2 and Color need no definition. The
// comments inside it are test input: changing one changes what the tests below expect.
const char* kHeader = R"(#pragma once
#include <vector>

namespace engine {

// A thing the scene places. It has a second sentence.
//
// And a second paragraph.
class Widget : public engine::Base, private Other {
public:
    enum class Mode { A, B };  // not a member
    struct Range {
        float min = 0.0f;  // the low end
        float max = 1.0f;  // the high end
        void reflect(Reflector& r);
    };

    // Scene fields.
    float speed = 1.0f;      // world units per second,
                             // along the path
    Vec2 size{1.0f, 2.0f};   // full width and height
    int left = 0, right = 0;  // margins
    std::vector<Range> ranges;  // in order
    bool plain = false;
    int count() const { return n_; }  // a function, not a member
    static constexpr int kLimit = 3;  // a constant

    void reflect(Reflector& r) override;

private:
    int n_ = 0;
};

// The base.
class Base : public Component {
public:
    Color color{};  // multiplies what it draws
};

}  // namespace engine
)";

TEST(HeaderIndex, ReadsClassesMembersAndTheirComments) {
    docgen::HeaderIndex index;
    index.addText("engine/ui/Widget.h", kHeader);

    const docgen::ClassDecl* w = index.component("Widget");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->file, "engine/ui/Widget.h");
    // Bases are kept without access or namespace: "public engine::Base, private Other" gives Base
    // and Other, in the order written. The short name is what lets the lookup of color further
    // down reach the class Base.
    EXPECT_EQ(w->bases, (std::vector<std::string>{"Base", "Other"}));
    // An empty comment line becomes a paragraph break, two newlines in the result.
    EXPECT_EQ(w->comment,
              "A thing the scene places. It has a second sentence.\n\nAnd a second paragraph.");

    struct Case {
        const char* name;
        const char* type;
        const char* comment;
    };
    // The cases cover the ways a member can be written. The comment of speed runs over two lines
    // and is joined with one space; left and right share one declaration, so both get its type and
    // its comment. The type of kLimit leaves out static constexpr, the private n_ is listed like
    // the public ones, and a member with no comment has an empty one.
    for (const Case& c : {
             Case{"speed", "float", "world units per second, along the path"},
             Case{"size", "Vec2", "full width and height"},
             Case{"left", "int", "margins"},
             Case{"right", "int", "margins"},
             Case{"ranges", "std::vector<Range>", "in order"},
             Case{"plain", "bool", ""},
             Case{"kLimit", "int", "a constant"},
             Case{"n_", "int", ""},
         }) {
        SCOPED_TRACE(c.name);
        const docgen::Member* m = w->member(c.name);
        // Stops here on a missing member, as the next lines would read through a null pointer.
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->type, c.type);
        EXPECT_EQ(m->comment, c.comment);
    }
    EXPECT_EQ(w->member("count"), nullptr) << "inline functions are not members";
    EXPECT_EQ(w->member("min"), nullptr) << "a nested struct's members are its own";

    // The lookup starts from the class that uses the name, so a nested type is found by its short
    // name and reports its enclosing class in outer.
    const docgen::ClassDecl* range = index.record("Range", *w);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->outer, "Widget");
    ASSERT_NE(range->member("max"), nullptr);
    EXPECT_EQ(range->member("max")->comment, "the high end");

    // Inherited fields are found in the base, which says where they are.
    const docgen::ClassDecl* where = nullptr;
    // The member is declared in Base, so where ends up on that class and not on Widget. The
    // argument may be left out, as in the last check, where an unknown name gives null.
    const docgen::Member* color = index.findMember(*w, "color", &where);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->comment, "multiplies what it draws");
    ASSERT_NE(where, nullptr);
    EXPECT_EQ(where->name, "Base");
    EXPECT_EQ(index.findMember(*w, "missing"), nullptr);
}

// A component built on a class template (a singleton base shared by
// several types) inherits the template's fields.
TEST(HeaderIndex, FieldsOfATemplateBase) {
    // The template and the class built on it are added as two separate texts, so the base has to
    // be resolved across the whole index.
    docgen::HeaderIndex index;
    index.addText("game/Core.h", R"(template <class T>
class Core : public engine::Component {
public:
    bool isSingleton = true;  // survives scene loads
    static T* instance() {
        return nullptr;
    }
};
)");
    index.addText("game/Calendar.h",
                  "// A calendar.\nclass Calendar : public Core<Calendar> {\n    int days = 7;  // "
                  "in the list\n};\n");
    const docgen::ClassDecl* c = index.component("Calendar");
    ASSERT_NE(c, nullptr);
    // The template arguments are dropped: Core<Calendar> is recorded as Core, the name the
    // template itself is indexed under. Without that the inherited field could not be found.
    EXPECT_EQ(c->bases, (std::vector<std::string>{"Core"}));
    const docgen::ClassDecl* where = nullptr;
    const docgen::Member* m = index.findMember(*c, "isSingleton", &where);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->comment, "survives scene loads");
    EXPECT_EQ(where->name, "Core");
}

TEST(HeaderIndex, AComponentNameUsedTwiceMeansTheTopLevelClassWithABase) {
    // The struct in Pixels.h has the same name but no base, so it does not compete and the Image
    // of engine/ui is returned. The third text adds a second class with a base, and the lookup
    // then gives null instead of choosing one.
    docgen::HeaderIndex index;
    index.addText("engine/ui/Image.h", "// A picture.\nclass Image : public Graphic {\n};\n");
    index.addText("engine/render/Pixels.h", "struct Image {\n    int w = 0;  // pixels\n};\n");
    ASSERT_NE(index.component("Image"), nullptr);
    // Looked up again by name each time, so no pointer from before an addText() call is used after
    // it.
    EXPECT_EQ(index.component("Image")->file, "engine/ui/Image.h");
    index.addText("game/Other.h", "class Image : public Component {\n};\n");
    EXPECT_EQ(index.component("Image"), nullptr) << "two candidates: ambiguous";
}

TEST(HeaderIndex, FirstSentence) {
    struct Case {
        const char* comment;
        const char* sentence;
    };
    // A full stop does not always end the sentence: the ones in "e.g." are passed over. Nor can a
    // capital letter be required after it, since the second sentence of that case opens with a
    // backquote. A paragraph break ends the sentence too, and a text with neither is returned
    // whole.
    for (const Case& c : {
             Case{"A rigid body. Every collider belongs to it.", "A rigid body."},
             Case{"Moves it, e.g. sideways. `speed` is per second.", "Moves it, e.g. sideways."},
             Case{"One paragraph\n\nand another.", "One paragraph"},
             Case{"No full stop at all", "No full stop at all"},
             Case{"", ""},
         }) {
        EXPECT_EQ(docgen::firstSentence(c.comment), c.sentence) << c.comment;
    }
}

}  // namespace
