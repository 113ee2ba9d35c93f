#pragma once

#include <cstddef>
#include <string>

namespace zq::misc {

// A run of characters inside the parsed buffer (or inside the parser's scratch area after entity
// decoding); not NUL-terminated.
struct XmlSlice {
    const char* data;
    int length;
};

// One record per open nesting depth (depth 0 is a top-level element). The parser writes only the
// name and text fields; the user fields belong to the callbacks, which get the whole array and so
// can look at the parent (depth - 1) and grandparent (depth - 2).
struct XmlElementRecord {
    const char* name;  // inside the buffer, not NUL-terminated
    int nameLength;
    void* userSlot;
    char* userText;
    int userTextLength;
    const char* text;  // the element's character data; null once it has a child element or a comment
    int textLength;    // set at the element's closing tag
};

// The engine's event (SAX-style) XML reader. It reads the bytes in place, copying nothing, and
// reports elements, attributes and element text through callbacks, any of which may be null.
//
// What it reads: a first tag (the declaration, shorter than 256 bytes) that contains "xml", and whose
// "utf-8" or "UTF-8" sets the UTF-8 flag handed to the callbacks (bytes are never converted); then
// elements, attributes written name="value" or name='value' (spaces allowed around '='), character
// data and comments. Names are runs of ASCII letters, digits and '_'. Attribute values and character
// data decode "&lt;", "&gt;", "&amp;", "&quot;", "&apos;" and "&#x" with one or two digits 0-9 A-F
// and ';' (a character from 0x80 up is written as its two UTF-8 bytes); decoded slices and texts
// point into a scratch area valid only during that callback, and a decoded text is NUL-terminated.
// Closing tag names are not compared with the open element; an element that holds a child element
// or a comment reports no text.
//
// It stays inside the buffer and its 64 records on any input. Whatever it cannot read it refuses,
// with a log line on channel "xml" at level 3 naming the byte offset: a buffer without '>', a first
// tag without "xml", of 256 bytes or more, or that is an element; nesting deeper than 64 elements; a
// closing tag with no open element; elements still open at the end; a tag, comment or quoted value
// that the buffer ends inside; DOCTYPE and other declarations, CDATA sections and processing
// instructions after the declaration; a '<' followed by no name; a character in a tag that is not
// part of a name, a quoted value, '=', a space or the tag's end; a '/' not followed by '>'; and an
// '&' in character data or a value that none of the forms above follows. Callbacks made before the
// fault stand.
class CXmlParser {
public:
    static constexpr int kMaxDepth = 64;
    static constexpr size_t kMaxDeclaration = 255;

    using ElementStart = void (*)(void* user, XmlElementRecord* records, int depth);
    using Attribute = void (*)(void* user, XmlElementRecord* records, int depth, const XmlSlice& name,
                               const XmlSlice& value, bool utf8);
    using AttributesDone = void (*)(void* user, XmlElementRecord* records, int depth);
    using ElementEnd = void (*)(void* user, XmlElementRecord* records, int depth);
    // The text is in records[depth].text and textLength.
    using Text = void (*)(void* user, XmlElementRecord* records, int depth, bool utf8);

    // Element start comes after the name, before the attributes; attributes in document order;
    // attributes done after the last of them; for "/>" element end right after that; for a closing
    // tag text (when the element's text is still set), then element end. True when the text was
    // accepted.
    static bool Parse(const char* buffer, size_t length, void* user, ElementStart elementStart,
                      Attribute attribute, AttributesDone attributesDone, ElementEnd elementEnd, Text text);
    // The line logged for the last refusal of Parse on this thread ("XML rejected at byte ...");
    // empty when the last call accepted its text. Tools report it where no log is open.
    static const std::string& GetLastError();
};

} // namespace zq::misc
