/*
 * Tests CSettings, which parses XML text into a tree of CSettingsGroup nodes and loads files
 * through the game pack or straight from disk. The named_object element does not appear in the
 * tree: its direct children are added to the element around it and registered there under its
 * name. A text that fails leaves the tree unchanged, and elements that would go past the tree's
 * depth limit are refused with a log line. Xml turns a body into a text the parser accepts, and
 * Dump and DumpDocument turn a tree into one string, so each case compares a single string.
 */
#include "engine/core/Settings.h"

#include "engine/core/Paths.h"
#include "engine/misc/TextConvert.h"
#include "engine/misc/TreeDepth.h"
#include "support/AsPlayer.h"
#include "support/LogCapture.h"
#include "support/ScopedPack.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

using zq::core::CSettings;
using zq::core::CSettingsGroup;
using zq::graphics::Color;
using zq::misc::Vector;

namespace {

// Every text must start with this declaration: the refused cases below show that a body without it
// fails ParseXml.
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

std::string Xml(const std::string& body)
{
    return kDeclaration + body;
}

// "name(attr=value,...)[child child]" with named children as "object:name", for comparing trees.
std::string Dump(const CSettingsGroup& group)
{
    // Output is the node id, then its attributes in GetAttribute order, then its children; for
    // example, w holding a and b gives "w[a b]". Values are printed raw, so a value holding ',' or
    // ']' reads the same as a separator.
    std::string out = group.GetId().c_str();
    if (group.EnumAttributes() > 0) {
        out += "(";
        for (unsigned i = 0; i < group.EnumAttributes(); ++i) {
            const CSettingsGroup::Name& name = group.GetAttribute(i);
            out += std::string(i ? "," : "") + name.c_str() + "=" + group.GetValue(name);
        }
        out += ")";
    }
    // Walks the children as a linked list of siblings and recurses into each one, so the recursion
    // goes as deep as the tree does.
    if (group.GetFirstChildRef()) {
        out += "[";
        bool first = true;
        for (const CSettingsGroup* child = group.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
            out += first ? "" : " ";
            first = false;
            out += Dump(*child);
        }
        out += "]";
    }
    return out;
}

// Prints only the document's top-level children, joined by spaces, and never the document node
// itself; an empty document gives "".
std::string DumpDocument(const CSettings& settings)
{
    std::string out;
    for (const CSettingsGroup* child = settings.GetFirstChildRef(); child; child = child->GetNextSiblingRef())
        out += (out.empty() ? "" : " ") + Dump(*child);
    return out;
}

} // namespace

TEST(Settings, NamedObjectRegistersItsElementsUnderItsName)
{
    CSettings settings;
    ASSERT_TRUE(settings.ParseXml(Xml("<gui><named_object name=\"ok\"><button x=\"1\"/></named_object></gui>")));

    // The wrapper is gone from the dump, so the button hangs directly under gui and is found both
    // by its name "ok" and by its element name.
    EXPECT_EQ(DumpDocument(settings), "gui[button(x=1)]");
    const CSettingsGroup& gui = settings.GetChild("gui");
    const CSettingsGroup* button = gui.GetNamedChildRef("ok");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button, gui.GetChildRef("button"));
    EXPECT_EQ(button->GetValueAs<int>("x"), 1);
    EXPECT_EQ(button->GetParent(), &gui);
}

TEST(Settings, NamedObjectPlacement)
{
    const struct {
        const char* xml;
        const char* tree;
        // An empty string selects the CSettings object itself, which is also the parent for
        // top-level elements.
        const char* parent;  // where the object name is registered, "" for the document
        const char* object;  // the object name, or null when none is expected anywhere
    } cases[] = {
        // Every element directly inside one named_object gets its name.
        {"<w><named_object name=\"n\"><a/><b/></named_object></w>", "w[a b]", "w", "n"},
        // Any case for the element and for its "name".
        {"<w><NAMED_OBJECT NaMe=\"n\"><a/></NAMED_OBJECT></w>", "w[a]", "w", "n"},
        // Other attributes of the named_object are dropped.
        {"<w><named_object id=\"7\" name=\"n\"><a/></named_object></w>", "w[a]", "w", "n"},
        // Only direct children are registered; deeper ones hang below them as usual.
        {"<w><named_object name=\"n\"><a><b/></a></named_object></w>", "w[a[b]]", "w", "n"},
        // Without a name, at the top level, or inside another named_object: added without one to the
        // nearest node.
        {"<w><named_object><a/></named_object></w>", "w[a]", "w", nullptr},
        {"<named_object name=\"n\"><a/></named_object>", "a", "", nullptr},
        {"<w><named_object name=\"n\"><named_object name=\"m\"><a/></named_object></named_object></w>", "w[a]", "w",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        CSettings settings;
        ASSERT_TRUE(settings.ParseXml(Xml(c.xml)));
        EXPECT_EQ(DumpDocument(settings), c.tree);
        // The document is itself a CSettingsGroup, so both branches give the node whose children
        // and named children are checked.
        const CSettingsGroup& parent = *c.parent ? settings.GetChild(c.parent) : settings;
        if (c.object) {
            const CSettingsGroup* named = parent.GetNamedChildRef(c.object);
            ASSERT_NE(named, nullptr);
            // In every named case the registered node is also the first child, which shows the
            // name goes to the first element inside the wrapper.
            EXPECT_EQ(named, parent.GetFirstChildRef());
            EXPECT_EQ(named->GetParent(), &parent);
        } else {
            // Neither name that the texts use may be registered on the parent.
            EXPECT_EQ(parent.GetNamedChildRef("n", true), nullptr);
            EXPECT_EQ(parent.GetNamedChildRef("m", true), nullptr);
        }
    }
}

TEST(Settings, AttributesAreDecodedAndTextIsIgnored)
{
    CSettings settings;
    // Entities in attribute values are decoded, a single-quoted value may hold a double quote, and
    // text between elements is dropped. The expected dump lists q before t, although t comes first
    // in the text.
    ASSERT_TRUE(settings.ParseXml(Xml("<a t=\"x &amp; &lt;y&gt;\" q='\"'>text<b/>more</a>")));
    EXPECT_EQ(DumpDocument(settings), "a(q=\",t=x & <y>)[b]");
}

TEST(Settings, LongNamesAreCutWithALogLine)
{
    zqtest::LogCapture log;
    // A 90-character element name comes out as 87 characters, and the log line quotes the full
    // name.
    const std::string element(90, 'e');
    CSettings settings;
    ASSERT_TRUE(settings.ParseXml(Xml("<" + element + " v=\"1\"/>")));
    EXPECT_EQ(settings.GetFirstChild().GetId().length(), 87u);
    EXPECT_NE(log.Text().find("element name '" + element + "' is cut to 87 characters"), std::string::npos);
}

TEST(Settings, RefusedTextsLeaveTheTreeAsItWas)
{
    CSettings settings;
    // A known tree is set up first, so each refused text can be seen to leave it exactly as it
    // was.
    ASSERT_TRUE(settings.ParseXml(Xml("<first v=\"1\"/>")));
    const char* refused[] = {
        "<gui><b/></gui>",                                            // no declaration
        "",                                                           // nothing
        "<?xml version=\"1.0\"?><gui><b x=\"1\"/><c y=\"&bogus;\"/></gui>", // fault after some elements
        "<?xml version=\"1.0\"?><gui><named_object name=\"n\"><b/>",       // still open at the end
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(settings.ParseXml(std::string(text)));
        // This includes the third text, whose first elements parsed before the bad entity.
        EXPECT_EQ(DumpDocument(settings), "first(v=1)");
    }
}

// A document that lies deep in a tree of its own takes a file's elements down to the tree's last
// level; the rest, with their attributes, are refused.
TEST(Settings, ElementsPastTheTreesDepthAreRefused)
{
    zqtest::LogCapture log;
    // The test expects a and b to be kept and c to be refused, so this chain of n nodes leaves
    // room for exactly two levels of the file below the document.
    const CSettingsGroup::Ptr root(new CSettingsGroup(CSettingsGroup::Name("root")));
    CSettingsGroup* parent = root.get();
    // Down to the level above the document's, which leaves a file two levels.
    for (int level = 1; level <= zq::misc::kMaxTreeDepth - 3; ++level) {
        const CSettingsGroup::Ptr child(new CSettingsGroup(CSettingsGroup::Name("n")));
        ASSERT_TRUE(parent->AddChild(child));
        parent = child.get();
    }
    const boost::shared_ptr<CSettings> document(new CSettings);
    ASSERT_TRUE(parent->AddChild(document));
    // ParseXml still returns true: refusing elements that go too deep does not fail the parse.
    // Attribute "name" on an ordinary element stays a plain attribute.
    EXPECT_TRUE(document->ParseXml(Xml("<a x=\"1\"><b y=\"2\" name=\"n\"><c z=\"3\"><d/></c></b></a>")));
    EXPECT_EQ(DumpDocument(*document), "a(x=1)[b(name=n,y=2)]");
    EXPECT_NE(log.Text().find("'c' in 'b' would go more than"), std::string::npos) << log.Text();
}

// A document on the tree's last level refuses every element of a text, its top-level ones included;
// a text that fails after them takes back nothing (what was refused is gone already) and leaks nothing.
TEST(Settings, ADocumentOnTheTreesLastLevelRefusesATextWhole)
{
    const CSettingsGroup::Ptr root(new CSettingsGroup(CSettingsGroup::Name("root")));
    CSettingsGroup* parent = root.get();
    // Two more levels than the previous test, which puts the document itself on the last level, so
    // no element fits at all.
    for (int level = 1; level < zq::misc::kMaxTreeDepth; ++level) {
        const CSettingsGroup::Ptr child(new CSettingsGroup(CSettingsGroup::Name("n")));
        ASSERT_TRUE(parent->AddChild(child));
        parent = child.get();
    }
    const boost::shared_ptr<CSettings> document(new CSettings);
    ASSERT_TRUE(parent->AddChild(document));
    // The live count is taken before any parse; it must be the same after every case, so refused
    // elements and failed parses leave no group alive.
    const int groups = CSettingsGroup::LiveCount();
    const struct {
        const char* body;
        bool parses;
    } cases[] = {
        {"<a x=\"1\"><b/></a><c/>", true},
        {"<a x=\"1\"><b/></a><c/><d y=\"&bogus;\"/>", false},
        {"<a/><c/><d>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        zqtest::LogCapture log;
        EXPECT_EQ(document->ParseXml(Xml(c.body)), c.parses);
        EXPECT_EQ(DumpDocument(*document), "");
        EXPECT_EQ(CSettingsGroup::LiveCount(), groups);
        // Each body has a top-level c, and its refusal is logged with '' as the parent's name.
        EXPECT_NE(log.Text().find("'c' in '' would go more than"), std::string::npos) << log.Text();
    }
}

TEST(Settings, LoadsMergeIntoOneDocumentThroughThePack)
{
    zqtest::LogCapture log;
    // The three files are served from an in-memory pack, not from disk.
    zqtest::ScopedPack pack({
        {"game.xml", Xml("<settings debug=\"2\" product=\"tavo\" version=\"105\" all_on_demand=\"true\"/>")},
        {"properties/gui.xml", Xml("<GUI><named_object name=\"loading\"><window w=\"1024\" pos=\"0 0\" "
                                   "color=\"#255 0 0 0\"/></named_object></GUI>")},
        {"properties/constants.xml", Xml("<constants pi=\"3.14\"/>")},
    });
    CSettings settings;
    EXPECT_TRUE(settings.LoadXml("game.xml"));
    EXPECT_TRUE(settings.LoadXml("properties/constants.xml"));
    // A path with a backslash finds the same file as properties/gui.xml.
    EXPECT_TRUE(settings.LoadXml("properties\\gui.xml"));

    // An empty name counts every top-level child. A name counts only the children with that name,
    // as at the end of the test.
    EXPECT_EQ(settings.EnumChildren(""), 3u);
    const CSettingsGroup& game = settings.GetChild("settings");
    EXPECT_EQ(game.GetValueAs<unsigned>("debug"), 2u);
    EXPECT_EQ(game.GetValueAs<std::string>("product"), "tavo");
    EXPECT_EQ(game.GetValueAs<int>("version"), 105);
    EXPECT_TRUE(game.GetValueAs<bool>("all_on_demand"));
    EXPECT_FLOAT_EQ(settings.GetChild("constants").GetValueAs<float>("pi"), 3.14f);
    const CSettingsGroup& window = settings.GetChild("GUI").GetNamedChild("loading");
    EXPECT_EQ(window.GetValueAs<int>("w"), 1024);
    // Attribute strings convert by type: "0 0" becomes a Vector, and "#255 0 0 0" becomes
    // Color(255, 0, 0, 0).
    EXPECT_EQ(window.GetValueAs<Vector<float>>("pos"), Vector<float>(0, 0));
    EXPECT_EQ(window.GetValueAs<Color>("color"), Color(255, 0, 0, 0));
    // Passing true finds the window from the document, through GUI, as the same node that is
    // registered under "loading".
    EXPECT_EQ(&settings.GetChild("window", true), &window);
    EXPECT_NE(log.Text().find("CSettings::LoadXml loading properties/constants.xml"), std::string::npos);

    // The reload path of a property file: its element is removed and the file loaded again.
    ASSERT_TRUE(settings.RemoveChild(settings.GetChild("GUI")));
    EXPECT_TRUE(settings.LoadXml("properties/gui.xml"));
    EXPECT_EQ(settings.EnumChildren(""), 3u);
    EXPECT_EQ(settings.GetChild("GUI").GetNamedChild("loading").GetValueAs<int>("w"), 1024);

    // Loading the same file again appends it again.
    EXPECT_TRUE(settings.LoadXml("game.xml"));
    // A second load of game.xml adds a second settings element instead of merging into the first.
    EXPECT_EQ(settings.EnumChildren("settings"), 2u);
}

TEST(Settings, FailedLoadsAreLoggedAndChangeNothing)
{
    zqtest::LogCapture log;
    zqtest::ScopedPack pack({
        {"plain.txt", "<gui/>"},
        {"broken.xml", Xml("<gui><a x=\"1\"/>")},
    });
    CSettings settings;
    // The three failures are a missing file, a text with no declaration and an element left open;
    // none of them adds anything.
    EXPECT_FALSE(settings.LoadXml("missing.xml"));
    EXPECT_FALSE(settings.LoadXml("plain.txt"));
    EXPECT_FALSE(settings.LoadXml("broken.xml"));
    EXPECT_EQ(settings.EnumChildren(""), 0u);
    const std::string text = log.Text();
    // For a missing file, the log line carries the system's reason after the path.
    EXPECT_NE(text.find("[core][3]: CSettings::LoadXml failed on file missing.xml: No such file or directory"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("CSettings::LoadXml failed on file plain.txt"), std::string::npos);
    EXPECT_NE(text.find("CSettings::LoadXml failed on file broken.xml"), std::string::npos);
}

// A file the disk does not give is logged with the disk's reason. Permission bits stop a player, not
// root: the loads run as a player.
TEST(Settings, AFileThatCannotBeReadFromDiskIsLoggedWithTheReason)
{
    zqtest::TempDir dir;
    ASSERT_TRUE(zqtest::WriteFile(dir.File("empty.xml"), ""));
    ASSERT_TRUE(zqtest::WriteFile(dir.File("locked.xml"), Xml("<options/>")));
    // A directory named like an XML file, so a load that opens it fails with the directory error.
    ASSERT_EQ(::mkdir(dir.File("folder.xml").c_str(), 0700), 0);
    // The empty name stands for the temporary folder itself, so the player can reach the files in
    // it.
    for (const char* name : {"", "locked.xml", "folder.xml"})
        ASSERT_TRUE(zqtest::AsPlayer::Give(dir.File(name)));
    // The lock is set only after ownership is handed over; it binds the player, while root would
    // ignore it.
    ASSERT_EQ(::chmod(dir.File("locked.xml").c_str(), 0000), 0);
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"missing.xml", "No such file or directory"},
        {"locked.xml", "Permission denied"},
        {"folder.xml", "Is a directory"},
        {"empty.xml", "No data available"},
    };
    zqtest::LogCapture log;
    // The lambda runs as the player and returns the name of any file that unexpectedly loaded, or
    // "" when every file failed.
    EXPECT_EQ(zqtest::AsPlayer::Run([&]() -> std::string {
                  for (const auto& c : cases) {
                      CSettings settings;
                      if (settings.LoadXmlDirect(zq::misc::Utf8ToWide(dir.File(c.name))))
                          return std::string(c.name) + " loaded";
                  }
                  return "";
              }),
              "");
    for (const auto& c : cases)
        EXPECT_TRUE(log.Contains("[core][3]: CSettings::LoadXml failed on file " + dir.File(c.name) + ": " + c.reason))
            << c.name << "\n"
            << log.Text();
}

TEST(Settings, LoadXmlDirectReadsFromDiskAbsoluteOrFromTheCurrentFolder)
{
    zqtest::LogCapture log;
    zqtest::TempDir dir;
    ASSERT_TRUE(zqtest::WriteFile(dir.File("options.xml"), Xml("<options music=\"80\"/>")));
    // A pack with a file of the same name is not consulted.
    zqtest::ScopedPack pack({{"options.xml", Xml("<options music=\"1\"/>")}});

    CSettings settings;
    EXPECT_TRUE(settings.LoadXmlDirect(zq::misc::Utf8ToWide(dir.File("options.xml"))));
    EXPECT_EQ(settings.GetChild("options").GetValueAs<int>("music"), 80);

    std::wstring previous;
    ASSERT_TRUE(zq::core::GetCurrentDirectoryPath(previous));
    // The results are stored and checked only after the previous folder is restored, so an ASSERT
    // below never leaves the process in the temporary folder.
    ASSERT_TRUE(zq::core::SetCurrentDirectoryPath(zq::misc::Utf8ToWide(dir.Path())));
    const bool relative = settings.LoadXmlDirect(L"options.xml");
    const bool missing = settings.LoadXmlDirect(L"m\u00EFssing.xml");
    ASSERT_TRUE(zq::core::SetCurrentDirectoryPath(previous));

    EXPECT_TRUE(relative);
    EXPECT_FALSE(missing);
    // The absolute load and the relative load each added their own options element.
    EXPECT_EQ(settings.EnumChildren("options"), 2u);
    EXPECT_NE(log.Text().find("CSettings::LoadXml failed on file m\xC3\xAFssing.xml"), std::string::npos);
}
