#pragma once

#include <string>

namespace zq::misc {

class CXmlWriter;

// A name of an element or attribute that cannot break the markup: a letter, '_' or ':' (or a byte of
// a multi-byte character) first, then also digits, '-' and '.'.
bool IsXmlName(const char* name);

// Writes one element into a CXmlWriter as a scoped object: the start tag when it is made, attributes
// while it lives, the end ("/>" without children, else the end tag) at the first Flush or when it is
// destroyed. A child is made from its parent element; the parent's start tag is closed then. Children
// must end before their parent, which scoped use gives. No indentation; every tag ends its line.
//
// Which Attr for a text:
// - Attr(name, const char*) writes the text as it is. Only for trusted text that holds none of
//   & < > " ' and no byte below 32: names and numbers made by the program.
// - Attr(name, std::wstring) and AttrEscaped(name, std::string) escape the text. Use them for
//   anything a user typed or a script passed (profile names, free text): the file always reads back
//   to the same text.
// Names of elements and attributes are the program's own: ASCII letters, digits and '_'.
// IsXmlName tells whether a name from elsewhere (a script) is one that keeps the file well-formed.
class CXmlElement {
public:
    // A top-level element. The element keeps a copy of the name.
    CXmlElement(CXmlWriter& writer, const char* name);
    // A child of parent.
    CXmlElement(CXmlElement& parent, const char* name);
    ~CXmlElement();
    CXmlElement(const CXmlElement&) = delete;
    CXmlElement& operator=(const CXmlElement&) = delete;

    void Attr(const char* name, const char* text);
    void Attr(const char* name, const std::wstring& text);
    // A wide literal would otherwise be taken as a bool.
    void Attr(const char* name, const wchar_t* text);
    void Attr(const char* name, bool value);
    void Attr(const char* name, float value);
    void Attr(const char* name, int value);
    // UTF-8 text, made well-formed and escaped.
    void AttrEscaped(const char* name, const std::string& text);

    // Ends the element once; later calls do nothing.
    void Flush();

    // Nesting level, 0 for a top-level element.
    int GetDepth() const { return m_Depth; }

private:
    void OpenChild();
    bool CanWriteAttribute(const char* name) const;
    void WriteAttribute(const char* name, const char* text, size_t length);

    std::string m_Name;
    bool m_HasChildren = false;
    bool m_Closed = false;
    CXmlWriter& m_Writer;
    int m_Depth;
};

} // namespace zq::misc
