// What the content loader refuses whatever the component: values nested too deep, numbers out of
// their declared range, names that would break an error over several lines.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/content/ContentLibrary.h"
#include "platform/core/Scene.h"

namespace bh {
namespace {

// Carries one field for each shape of value the cases below refuse: an integer, a float, a vector,
// a list, plain text and a file path. Fields() ties the key used in the content text to the member
// it fills, so a key that is not listed there has nowhere to go.
class Gauge : public Behaviour<Gauge> {
  public:
    int Count = 0;
    float Level = 0;
    Vec3 Extent;
    std::vector<int> Steps;
    std::string Label;
    std::string File;
    static constexpr auto Fields() {
        return std::tuple{Field{"Count", &Gauge::Count},   Field{"Level", &Gauge::Level},
                          Field{"Extent", &Gauge::Extent}, Field{"Steps", &Gauge::Steps},
                          Field{"Label", &Gauge::Label},   Field{"File", &Gauge::File}};
    }
};

ComponentRegistry GaugeRegistry() {
    ComponentRegistry r;
    r.Register<Gauge>("Gauge");
    // A range on a vector or a list holds for its elements one by one: with 0..100 on Extent, a
    // bad y is reported as "Extent[1]".
    r.SetRanges({{"Gauge", "Count", 0, 10},
                 {"Gauge", "Level", -1, 1},
                 {"Gauge", "Extent", 0, 100},
                 {"Gauge", "Steps", 1, 5}});
    // Label is not marked like this, so it stays free text, while File has to be a path below the
    // content folder.
    r.SetContentPath("Gauge", "File");
    return r;
}

// Wraps the given fields in the smallest whole file: one object G with one Gauge. The text goes in
// after a comma, so it must hold at least one "key": value pair. The wrapper adds no line break
// and puts five open brackets around the fields, which the nesting test counts on.
LoadResult LoadGauge(const std::string& fields) {
    ComponentRegistry registry = GaugeRegistry();
    ContentLibrary library(registry);
    Scene scene;
    return library.LoadText(
        R"({ "objects": [ { "name": "G", "components": [ { "type": "Gauge", )" + fields + " } ] } ] }",
        "gauge.json", &scene);
}

TEST(ContentRefusal, NumbersOutsideTheirRangeAreRefusedNamingTheRange) {
    // The list is empty although Label and File were given no range, so text fields are not
    // counted as unranged.
    EXPECT_EQ(GaugeRegistry().UnrangedFields(), std::vector<std::string>{});
    // The first row sits on the ends of the ranges (10, -1, 0 and 100, 1 and 5), which shows that
    // both ends belong to them. 1e39 is beyond the largest float, about 3.4e38, and gets a message
    // other than the range one. "meshes/../../a.obj" begins inside the folder and still climbs
    // out, so looking at the start of a path would not do.
    const struct {
        const char* fields;
        const char* says;  // empty: loads
    } cases[] = {
        {R"("Count": 10, "Level": -1, "Extent": [0, 50.5, 100], "Steps": [1, 5], "File": "meshes/a.obj")",
         ""},
        {R"("Count": 11)", "field \"Count\": expected a number in 0..10, got 11"},
        {R"("Count": -1)", "field \"Count\": expected a number in 0..10, got -1"},
        {R"("Level": 1.5)", "field \"Level\": expected a number in -1..1, got 1.5"},
        {R"("Level": 1e39)", "field \"Level\": expected a number within the range of a float"},
        {R"("Extent": [0, -0.5, 0])", "field \"Extent[1]\": expected a number in 0..100, got -0.5"},
        {R"("Extent": [0, 1e39, 0])", "field \"Extent\": expected [x, y, z]"},
        {R"("Steps": [1, 2, 9])", "field \"Steps[2]\": expected a number in 1..5, got 9"},
        {R"("File": "../a.obj")", "field \"File\": expected a path below the content folder"},
        {R"("File": "meshes/../../a.obj")", "field \"File\": expected a path below the content folder"},
        {R"("File": "/etc/passwd")", "field \"File\": expected a path below the content folder"},
    };
    for (const auto& c : cases) {
        LoadResult r = LoadGauge(c.fields);
        if (!*c.says) {
            EXPECT_TRUE(r.ok()) << c.fields << ": " << r.error;
            continue;
        }
        ASSERT_FALSE(r.ok()) << c.fields;
        // The prefix names file, object and component, so a refusal for the right reason in the
        // wrong place fails too.
        EXPECT_NE(r.error.find(std::string("gauge.json: G: component Gauge: ") + c.says), std::string::npos)
            << c.fields << ": " << r.error;
    }
}

TEST(ContentRefusal, NestingIsBoundedAndOnlyBracketsOfValuesCount) {
    const std::string deep(100, '[');
    const std::string close(100, ']');
    // Brackets in strings and comments are no nesting; 100 levels in all is the most taken.
    LoadResult shallow = LoadGauge("\"Label\": \"" + deep + "{{{\" /* " + deep + " */ // " + deep + "\n");
    // The text ends in a line break because the brackets that close the file follow it; without
    // the break they would be part of the line comment.
    EXPECT_TRUE(shallow.ok()) << shallow.error;
    // The file around it holds five levels: 95 more make 100.
    LoadResult atLimit = LoadGauge("\"Steps\": " + std::string(95, '[') + std::string(95, ']'));
    // Lists within lists are no integers for Steps, so success is not asked for, only that depth
    // is not the complaint.
    EXPECT_EQ(atLimit.error.find("nested deeper"), std::string::npos) << atLimit.error;
    LoadResult tooDeep = LoadGauge("\"Steps\": " + deep + close);
    // Five levels around 100 make 105.
    EXPECT_NE(tooDeep.error.find("gauge.json: line 1: values nested deeper than 100 levels"),
              std::string::npos)
        << tooDeep.error;
    // A wrong value shows as a short excerpt, however large it is.
    std::string wide = "[";
    for (int i = 0; i < 100000; ++i) wide += std::to_string(i) + ",";
    // The loop leaves a comma after 99999, and this last 0 gives it a value to stand before.
    wide += "0]";
    LoadResult excerpt = LoadGauge("\"Count\": " + wide);
    EXPECT_NE(excerpt.error.find("field \"Count\": expected an integer, got [0,1,2,3,"), std::string::npos)
        << excerpt.error;
    EXPECT_LT(excerpt.error.size(), 200u) << excerpt.error;
}

TEST(ContentRefusal, AnErrorIsOneLineOfBoundedLength) {
    // In a raw string \n stays a backslash and an n, so it is the JSON escape that puts a line
    // break into the field name.
    LoadResult newline = LoadGauge(R"("Label": 1, "Nope\nNope": 2)");
    ASSERT_FALSE(newline.ok());
    EXPECT_EQ(newline.error.find('\n'), std::string::npos) << newline.error;
    const std::string longName(50000, 'n');
    // Built by hand because LoadGauge fixes the object's name to G.
    ComponentRegistry registry = GaugeRegistry();
    ContentLibrary library(registry);
    Scene scene;
    LoadResult r = library.LoadText(R"({ "objects": [ { "name": ")" + longName + R"(", "bogus": 1 } ] })",
                                    "long.json", &scene);
    ASSERT_FALSE(r.ok());
    // rfind with position 0 can match only at the start, so this asks for a prefix: shortening
    // must not cost the file name.
    EXPECT_EQ(r.error.rfind("long.json: ", 0), 0u) << r.error.substr(0, 80);
    EXPECT_LE(r.error.size(), 1003u);
    // The tab is byte 9 and comes out as the four characters \x09. 0xff cannot occur in UTF-8,
    // whereas 0xc3 0xa9 is a complete two-byte character.
    EXPECT_EQ(OneLineError("a\tb\xff\xc3\xa9"), "a\\x09b\\xff\xc3\xa9");  // é stays, a stray byte does not
}

}  // namespace
}  // namespace bh
