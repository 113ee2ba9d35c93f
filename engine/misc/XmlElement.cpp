/*
 * Writes one XML element to a shared CXmlWriter as a scoped object. The constructor registers with
 * the writer and emits "<name ". Each attribute appends name="value" followed by a space while the
 * start tag is open. The first child, made from its parent, closes the parent's start tag with
 * ">\n". Flush, or else the destructor, then ends the element.
 */
#include "engine/misc/XmlElement.h"

#include "engine/core/Log.h"
#include "engine/misc/XmlWriter.h"
#include "engine/misc/XmlText.h"
#include "engine/misc/XmlValueText.h"

#include <cstring>

namespace zq::misc {

bool IsXmlName(const char* name)
{
    if (!name || !*name)
        return false;
    // Every character must be a start character; after the first, a digit, '-' or '.' is also
    // allowed. So "a-1" passes, "1a" fails at its first byte and "a b" fails at the space.
    for (const char* p = name; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
        const bool inside = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!start && (p == name || !inside))
            return false;
    }
    return true;
}

CXmlElement::CXmlElement(CXmlWriter& writer, const char* name) : m_Name(name ? name : ""), m_Writer(writer), m_Depth(0)
{
    // Paired with RemoveElement in the destructor, and made before any byte of this element is
    // written.
    m_Writer.AddElement();
    m_Writer.Write("<", 1);
    m_Writer.Write(m_Name.c_str(), -1);
    m_Writer.Write(" ", 1);
}

CXmlElement::CXmlElement(CXmlElement& parent, const char* name)
    : m_Name(name ? name : ""), m_Writer(parent.m_Writer), m_Depth(parent.m_Depth + 1)
{
    m_Writer.AddElement();
    // Runs before this child's '<' so the parent's start tag is closed first; only the parent's
    // first child writes ">\n".
    parent.OpenChild();
    m_Writer.Write("<", 1);
    m_Writer.Write(m_Name.c_str(), -1);
    m_Writer.Write(" ", 1);
}

CXmlElement::~CXmlElement()
{
    // Flush comes before RemoveElement so the end is written while the element is still
    // registered.
    Flush();
    // Last: a released writer goes with its last element.
    m_Writer.RemoveElement();
}

void CXmlElement::OpenChild()
{
    if (!m_HasChildren) {
        m_HasChildren = true;
        m_Writer.Write(">\n", 2);
    }
}

void CXmlElement::Flush()
{
    // Makes a later destructor call after an explicit Flush write nothing. An element "a" with x=1
    // and no children reads `<a x="1" />`.
    if (m_Closed)
        return;
    m_Closed = true;
    if (m_HasChildren) {
        m_Writer.Write("</", 2);
        m_Writer.Write(m_Name.c_str(), -1);
        m_Writer.Write(">\n", 2);
    } else {
        m_Writer.Write("/>\n", 3);
    }
}

// Once the start tag is closed an attribute would land in the content and break the file.
bool CXmlElement::CanWriteAttribute(const char* name) const
{
    // An attribute is allowed only while no child has closed the start tag and Flush has not run.
    if (!m_HasChildren && !m_Closed)
        return true;
    diag::CLog::Instance().Print("xmlwriter", diag::LogError, "Attribute \"%s\" of \"%s\" dropped: the start tag is closed",
                                 name ? name : "", m_Name.c_str());
    return false;
}

void CXmlElement::WriteAttribute(const char* name, const char* text, size_t length)
{
    m_Writer.Write(name ? name : "", -1);
    m_Writer.Write("=\"", 2);
    m_Writer.Write(text, static_cast<int>(length));
    // The trailing space lets the next attribute, "/>" or a child's ">\n" follow directly.
    m_Writer.Write("\" ", 2);
}

void CXmlElement::Attr(const char* name, const char* text)
{
    if (!CanWriteAttribute(name))
        return;
    text = text ? text : "";
    WriteAttribute(name, text, std::strlen(text));
}

void CXmlElement::Attr(const char* name, const std::wstring& text)
{
    if (!CanWriteAttribute(name))
        return;
    m_Writer.Write(name ? name : "", -1);
    m_Writer.Write("=\"", 2);
    m_Writer.Write(text);
    m_Writer.Write("\" ", 2);
}

void CXmlElement::Attr(const char* name, const wchar_t* text)
{
    Attr(name, std::wstring(text ? text : L""));
}

void CXmlElement::Attr(const char* name, bool value)
{
    // Bool, float and int texts hold only letters, digits, '-', '.' and spaces, so the unescaped
    // overload takes them.
    Attr(name, BoolToText(value).c_str());
}

void CXmlElement::Attr(const char* name, float value)
{
    Attr(name, FloatToText(value).c_str());
}

void CXmlElement::Attr(const char* name, int value)
{
    Attr(name, IntToText(value).c_str());
}

void CXmlElement::AttrEscaped(const char* name, const std::string& text)
{
    if (!CanWriteAttribute(name))
        return;
    // The escaped text is written with its exact byte count.
    const std::string escaped = AnsiToXmlText(text);
    WriteAttribute(name, escaped.data(), escaped.size());
}

} // namespace zq::misc
