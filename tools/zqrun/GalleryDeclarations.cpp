/*
 * Rewrites a resources.xml text so it holds a tool's surface and group declarations. It edits the
 * raw text rather than a parsed tree, so everything outside the replaced spans is copied
 * unchanged. Scan walks the tags once with a stack of open elements. It records where earlier
 * declarations of the same paths and id sit, and where the first top-level surfaces list and the
 * root close. AddGroupDeclarations turns that layout into replace-or-insert edits sorted by
 * position and rebuilds the text. HoldsGroupDeclarations parses the result with the engine's
 * settings reader and counts what it finds, so a text the scan misread is caught.
 */
#include "tools/zqrun/GalleryDeclarations.h"

#include "engine/core/Settings.h"
#include "engine/misc/XmlParser.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

namespace zq::tools {

namespace {

// Marks a position not found; a Layout end still at it makes AddGroupDeclarations refuse the text.
constexpr size_t kNone = std::string::npos;

// A half-open range [begin, end) of character offsets into the scanned text.
struct Span {
    size_t begin;
    size_t end;
};

// Where the tags of a parsed text are: the spans of the earlier declarations (with the line end
// after them) and where the surfaces list and the root element close.
struct Layout {
    std::vector<Span> surfaces;
    std::vector<Span> groups;
    // Offset of the '<' of the first "</surfaces>" closing a list directly under the root; new
    // surfaces go right before it.
    size_t surfacesEnd = kNone;
    // Offset of the '<' of the root's closing tag, the closing tag that empties the stack; a new
    // group goes right before it.
    size_t rootEnd = kNone;
};

// The end of the tag starting at at, past its '>'; quoted values may hold '>'.
size_t TagEnd(const std::string& xml, size_t at)
{
    // The quote the scan is inside, or 0; in <a t="x>y"> the first '>' is quoted, so the end is
    // past the second.
    char quote = 0;
    for (size_t i = at; i < xml.size(); ++i) {
        if (quote) {
            if (xml[i] == quote)
                quote = 0;
        } else if (xml[i] == '"' || xml[i] == '\'') {
            quote = xml[i];
        } else if (xml[i] == '>') {
            return i + 1;
        }
    }
    // Without a closing '>' the tag runs to the end of the text.
    return xml.size();
}

// Steps over one CRLF or LF right at at, so a removed declaration takes its own line break with
// it; anything else returns at unchanged.
size_t PastLineEnd(const std::string& xml, size_t at)
{
    if (xml.compare(at, 2, "\r\n") == 0)
        return at + 2;
    return at < xml.size() && xml[at] == '\n' ? at + 1 : at;
}

// Letters, digits and '_' only, so a name holding '-', '.' or ':' is cut at that character.
bool IsNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The name and the attributes (values as written) of the opening tag in [at, end).
std::string ReadTag(const std::string& xml, size_t at, size_t end,
                    std::map<std::string, std::string>& attributes)
{
    // Starts after the '<'; <surface path="a.png" /> gives the name "surface" and path mapped to
    // "a.png", with no entity decoding.
    size_t i = at + 1;
    while (i < end && IsNameCharacter(xml[i]))
        ++i;
    const std::string name = xml.substr(at + 1, i - at - 1);
    while (i < end) {
        // Whitespace, '=' and '/' between attributes are stepped over one character at a time.
        if (!IsNameCharacter(xml[i])) {
            ++i;
            continue;
        }
        const size_t nameBegin = i;
        while (i < end && IsNameCharacter(xml[i]))
            ++i;
        const std::string attribute = xml.substr(nameBegin, i - nameBegin);
        while (i < end && xml[i] != '"' && xml[i] != '\'')
            ++i;
        // A value runs to the next copy of its opening quote; if that is missing or past the tag,
        // reading stops with the attributes found so far.
        const size_t close = i < end ? xml.find(xml[i], i + 1) : kNone;
        if (close == kNone || close >= end)
            break;
        attributes[attribute] = xml.substr(i + 1, close - i - 1);
        i = close + 1;
    }
    return name;
}

// Depth is the stack size: the root at 0, its children at 1, theirs at 2. A surface matches only
// at depth 2 inside a top-level surfaces element, and a group only at depth 1.
Layout Scan(const std::string& xml, const GroupDeclarations& declarations)
{
    // An earlier declaration is replaced whole, with all it holds.
    enum Earlier { None, Surface, Group };
    // An element whose closing tag has not been seen yet, with the offset of its '<' and whether
    // it is an earlier declaration.
    struct Open {
        std::string name;
        size_t begin;
        Earlier earlier;
    };
    Layout layout;
    std::vector<Open> open;
    size_t at = 0;
    while ((at = xml.find('<', at)) != kNone) {
        if (xml.compare(at, 4, "<!--") == 0) {
            const size_t end = xml.find("-->", at + 4);
            // An unclosed comment ends the scan.
            at = end == kNone ? xml.size() : end + 3;
            continue;
        }
        const size_t end = TagEnd(xml, at);
        if (xml.compare(at, 2, "<?") == 0) {
            at = end;
            continue;
        }
        if (xml.compare(at, 2, "</") == 0) {
            // A closing tag with nothing open is passed over.
            if (!open.empty()) {
                const Open closed = open.back();
                open.pop_back();
                // A declaration's span runs from its opening '<' through its closing tag and the
                // line break after it, so its children go with it.
                if (closed.earlier != None)
                    (closed.earlier == Surface ? layout.surfaces : layout.groups)
                        .push_back({closed.begin, PastLineEnd(xml, end)});
                else if (open.size() == 1 && closed.name == "surfaces" && layout.surfacesEnd == kNone)
                    layout.surfacesEnd = at;
                else if (open.empty())
                    layout.rootEnd = at;
            }
            at = end;
            continue;
        }
        std::map<std::string, std::string> attributes;
        const std::string name = ReadTag(xml, at, end, attributes);
        // Self-closing tags such as <surface path="a.png"/> are never pushed; a matching one is
        // recorded at once.
        const bool empty = end >= 2 && xml[end - 2] == '/';
        const size_t depth = open.size();
        // open[1] is the top-level element that a tag at depth 2 sits in.
        const bool surface = depth == 2 && name == "surface" && open[1].name == "surfaces" &&
                             declarations.surfacePaths.count(attributes["path"]) != 0;
        const bool group = depth == 1 && name == "group" && attributes["id"] == declarations.groupId;
        if (!empty)
            open.push_back({name, at, surface ? Surface : group ? Group : None});
        else if (surface || group)
            (surface ? layout.surfaces : layout.groups).push_back({at, PastLineEnd(xml, end)});
        at = end;
    }
    return layout;
}

} // namespace

// xml is left untouched when this returns false.
bool AddGroupDeclarations(std::string& xml, const GroupDeclarations& declarations, std::string& reason)
{
    const Layout layout = Scan(xml, declarations);
    if (layout.surfacesEnd == kNone || layout.rootEnd == kNone) {
        reason = "has no surfaces list to add to";
        return false;
    }
    // The new text goes where the earlier stood, or at the ends; the earlier text goes. Spans never
    // overlap: a surface lies in the surfaces list, a group beside it.
    struct Edit {
        Span span;
        // Null for the second and later earlier declarations, which are only removed.
        const std::string* insert;
    };
    std::vector<Edit> edits;
    // Earlier surfaces at [100,140) and [200,240) give the text in place of the first and nothing
    // in place of the second; with none, one empty span at end inserts the text.
    const auto add = [&](const std::vector<Span>& earlier, size_t end, const std::string& text) {
        if (earlier.empty()) {
            edits.push_back({{end, end}, &text});
            return;
        }
        for (size_t i = 0; i < earlier.size(); ++i)
            edits.push_back({earlier[i], i == 0 ? &text : nullptr});
    };
    add(layout.surfaces, layout.surfacesEnd, declarations.surfaces);
    add(layout.groups, layout.rootEnd, declarations.group);
    // The copy loop below needs the edits in text order.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.span.begin < b.span.begin; });
    std::string out;
    size_t copied = 0;
    // With the spans above, out gets xml[0,100), the text, xml[140,200), then the tail from 240.
    for (const Edit& edit : edits) {
        out.append(xml, copied, edit.span.begin - copied);
        if (edit.insert)
            out += *edit.insert;
        // An empty insertion span leaves copied at its start, so no original text is skipped.
        copied = edit.span.end;
    }
    out.append(xml, copied, kNone);
    xml.swap(out);
    return true;
}

// Works on the tree the engine builds, so comments, entities and quoting are read as the game
// reads them, not as Scan approximates them.
bool HoldsGroupDeclarations(const std::string& xml, const GroupDeclarations& declarations, std::string& reason)
{
    using Group = core::CSettingsGroup;
    core::CSettings document;
    if (!document.ParseXml(xml)) {
        reason = "would not be XML the engine reads: " + misc::CXmlParser::GetLastError();
        return false;
    }
    // How many of the children named so of the node have a path of the declarations.
    const auto count = [&](const Group& node, const char* name) {
        // Each matching child counts, so a path written twice counts twice.
        size_t found = 0;
        for (const Group* child = node.GetFirstChildRef(); child; child = child->GetNextSiblingRef())
            found += child->GetId() == Group::Name(name) &&
                     declarations.surfacePaths.count(child->GetValue(Group::Name("path"))) != 0;
        return found;
    };
    const Group& root = document.GetFirstChild();
    size_t surfaces = 0;
    size_t groups = 0;
    size_t images = 0;
    // Surfaces are summed over every surfaces element under the root, not only the first one Scan
    // used.
    for (const Group* child = root.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
        if (child->GetId() == Group::Name("surfaces"))
            surfaces += count(*child, "surface");
        if (child->GetId() == Group::Name("group") && child->GetValue(Group::Name("id")) == declarations.groupId) {
            ++groups;
            // images is overwritten, not summed: it holds the count of the last matching group.
            images = count(*child, "image");
        }
    }
    // The surface and image counts are compared with the number of paths, and the group count with
    // one.
    if (surfaces == declarations.surfacePaths.size() && groups == 1 && images == declarations.surfacePaths.size())
        return true;
    reason = "would not declare the group \"" + declarations.groupId + "\" once, as it was added: the text around it " +
             "is not read as it was scanned";
    return false;
}

} // namespace zq::tools
