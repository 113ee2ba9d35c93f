/*
 * Reads resource-declaration XML into a tree of DeclarationGroup nodes. The XML parser calls
 * OnElementStart, OnAttribute and OnAttributesDone for each element, and these keep a per-depth
 * stack recording what each open element built: a group, a font declaration or nothing. The
 * outermost element maps onto a temporary group, "group" elements add child groups, and "font"
 * elements add font declarations that take their group's flags. LoadText parses into that
 * temporary group and merges it into the target group, made on demand, only after the parser
 * accepts the whole text. LoadFile fetches the bytes from the game pack, runs LoadText and hands
 * the bytes back.
 */
#include "engine/core/ResourceDeclarations.h"

#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/misc/XmlParser.h"

#include <set>
#include <string>

namespace zq::core {

namespace {

// What the element open at a depth built. Nothing covers unknown elements and anything nested
// below a font, whose attributes and children are then ignored.
enum class Kind { Nothing, Group, Font };

// Per-parse state handed to the callbacks as the user pointer. kinds and objects are stacks
// indexed by the parser's depth, and each slot is rewritten whenever an element starts at that
// depth.
struct ParseContext {
    DeclarationGroup* target;
    std::set<std::string> ids; // declaration ids met in this file
    Kind kinds[misc::CXmlParser::kMaxDepth];
    void* objects[misc::CXmlParser::kMaxDepth];
};

std::string_view View(const char* data, int length)
{
    return std::string_view(data, static_cast<size_t>(length));
}

void OnElementStart(void* user, misc::XmlElementRecord* records, int depth)
{
    auto& context = *static_cast<ParseContext*>(user);
    if (depth < 0 || depth >= misc::CXmlParser::kMaxDepth)
        return;
    // Depth 0 is the outermost element, whatever its name. It stands for the temporary group, so
    // an id attribute on it names that group.
    if (depth == 0) {
        context.kinds[0] = Kind::Group;
        context.objects[0] = context.target;
        return;
    }
    context.kinds[depth] = Kind::Nothing;
    context.objects[depth] = nullptr;
    // Only a group can hold groups and declarations; inside anything else they have nowhere to go.
    if (context.kinds[depth - 1] != Kind::Group)
        return;
    auto* parent = static_cast<DeclarationGroup*>(context.objects[depth - 1]);
    const std::string_view name = View(records[depth].name, records[depth].nameLength);
    if (NameIs(name, "group")) {
        parent->GetChildren().emplace_back();
        context.kinds[depth] = Kind::Group;
        // Kept for the whole element so deeper elements can add to it. The children container
        // supports splice, so appended groups keep their addresses while siblings are added.
        context.objects[depth] = &parent->GetChildren().back();
    } else if (NameIs(name, "font")) {
        FontDeclaration declaration;
        // A font starts with the enclosing group's flags; the group's own attributes were read
        // before this child started.
        declaration.SetFlags(parent->GetFlags());
        parent->GetFontDeclarations().push_back(declaration);
        context.kinds[depth] = Kind::Font;
        // Valid until the next element starts: only this start tag's events use it.
        context.objects[depth] = &parent->GetFontDeclarations().back();
    }
}

void OnAttribute(void* user, misc::XmlElementRecord*, int depth, const misc::XmlSlice& name,
                 const misc::XmlSlice& value, bool)
{
    auto& context = *static_cast<ParseContext*>(user);
    if (depth < 0 || depth >= misc::CXmlParser::kMaxDepth)
        return;
    const std::string_view attribute = View(name.data, name.length);
    if (context.kinds[depth] == Kind::Group) {
        auto* group = static_cast<DeclarationGroup*>(context.objects[depth]);
        if (NameIs(attribute, "id"))
            group->SetId(misc::PooledName(misc::PooledName::Text(value.data, static_cast<size_t>(value.length))));
        else if (NameIs(attribute, "flags"))
            group->SetFlags(0); // read but not interpreted
    } else if (context.kinds[depth] == Kind::Font) {
        static_cast<Declaration*>(static_cast<FontDeclaration*>(context.objects[depth]))
            ->OnAttribute(attribute, View(value.data, value.length));
    }
}

// Runs once all of a start tag's attributes are read, so the font's id is known here. Depth 0 is
// skipped because it is never a font.
void OnAttributesDone(void* user, misc::XmlElementRecord*, int depth)
{
    auto& context = *static_cast<ParseContext*>(user);
    if (depth <= 0 || depth >= misc::CXmlParser::kMaxDepth || context.kinds[depth] != Kind::Font)
        return;
    auto* declaration = static_cast<FontDeclaration*>(context.objects[depth]);
    declaration->OnAttributesEnd();
    const std::string id = declaration->GetId().c_str();
    // ids holds only the ids seen in this text. For example, with two <font id="a"> in one file,
    // the first is kept and the second is dropped below.
    if (context.ids.insert(id).second)
        return;
    diag::CLog::Instance().PrintW("resdecl", diag::LogWarning, L"Resource declaration \"%s\" already loaded.",
                                  id.c_str());
    auto* parent = static_cast<DeclarationGroup*>(context.objects[depth - 1]);
    // The duplicate was the last font pushed onto its parent, so pop_back removes exactly it;
    // clearing the slot makes the rest of its events fall through.
    parent->GetFontDeclarations().pop_back();
    context.kinds[depth] = Kind::Nothing;
    context.objects[depth] = nullptr;
}

} // namespace

DeclarationGroup* CResourceDeclarations::FindTarget(const char* groupName)
{
    // A null name and an empty name both mean the root, so FindTarget never returns null for them.
    if (!groupName || !*groupName)
        return &m_Root;
    return m_Root.FindChild(misc::PooledName(misc::PooledName::Text(groupName)), false);
}

DeclarationGroup* CResourceDeclarations::TargetGroup(const char* groupName)
{
    // Only a non-empty name can reach the creation below, since FindTarget returns the root
    // otherwise.
    if (DeclarationGroup* found = FindTarget(groupName))
        return found;
    const misc::PooledName id{misc::PooledName::Text(groupName)};
    m_Root.GetChildren().emplace_back();
    m_Root.GetChildren().back().SetId(id);
    return &m_Root.GetChildren().back();
}

bool CResourceDeclarations::LoadText(const char* text, std::size_t length, const char* groupName)
{
    // Read into a group of its own first: what a refused text declared before its fault would pass
    // for the whole file.
    DeclarationGroup read;
    // An existing target lends its id and flags, so XML without group attributes leaves them
    // unchanged after the merge.
    if (const DeclarationGroup* existing = FindTarget(groupName)) {
        read.SetId(existing->GetId());
        read.SetFlags(existing->GetFlags());
    }
    ParseContext context;
    context.target = &read;
    // Returning before TargetGroup means a refused text creates no child group, and everything
    // gathered in read is discarded with it.
    if (!misc::CXmlParser::Parse(text, length, &context, OnElementStart, OnAttribute, OnAttributesDone, nullptr,
                                 nullptr))
        return false;
    DeclarationGroup* target = TargetGroup(groupName);
    // A named target keeps the name it was asked for, even if the XML's outer element carries
    // another id. The root takes the XML's id, or keeps its own when the XML has none.
    target->SetId(groupName && *groupName ? misc::PooledName(misc::PooledName::Text(groupName)) : read.GetId());
    target->SetFlags(read.GetFlags());
    // Spliced, not copied: the children's addresses stay put.
    target->GetChildren().splice(target->GetChildren().end(), read.GetChildren());
    std::vector<FontDeclaration>& fonts = target->GetFontDeclarations();
    // Fonts are appended after any the target already had; the duplicate check only compared ids
    // within this text.
    fonts.insert(fonts.end(), read.GetFontDeclarations().begin(), read.GetFontDeclarations().end());
    return true;
}

void CResourceDeclarations::LoadFile(const char* path, const char* groupName)
{
    CGamePack& pack = CGamePack::Instance();
    std::size_t size = 0;
    const uint8_t* data = pack.GetFileData(path, &size);
    if (!data)
        return;
    // The pack owns the bytes; they are handed back after parsing whether or not the text was
    // accepted.
    if (!LoadText(reinterpret_cast<const char*>(data), size, groupName))
        diag::CLog::Instance().Print("resdecl", diag::LogError,
                                     "Resource declarations of %s refused: its XML cannot be read", path);
    pack.ReleaseFileData(data);
}

} // namespace zq::core
