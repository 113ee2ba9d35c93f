// Feeds arbitrary bytes to the XML parser with every callback set, each touching all it is given,
// so that a read outside the buffer, the records or the scratch area is caught by the sanitizer.
#include "engine/misc/XmlParser.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using zq::misc::XmlElementRecord;
using zq::misc::XmlSlice;

namespace {

unsigned Touch(const char* p, int n)
{
    unsigned sum = 0;
    for (int i = 0; i < n; ++i)
        sum += static_cast<unsigned char>(p[i]);
    return sum;
}

void Element(void* u, XmlElementRecord* r, int d)
{
    *static_cast<unsigned*>(u) += Touch(r[d].name, r[d].nameLength) + (d > 0 ? Touch(r[d - 1].name, r[d - 1].nameLength) : 0);
}

void Attribute(void* u, XmlElementRecord* r, int d, const XmlSlice& n, const XmlSlice& v, bool)
{
    *static_cast<unsigned*>(u) += Touch(n.data, n.length) + Touch(v.data, v.length) + Touch(r[d].name, r[d].nameLength);
}

void Text(void* u, XmlElementRecord* r, int d, bool)
{
    *static_cast<unsigned*>(u) += Touch(r[d].text, r[d].textLength);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy: the buffer ends where the input ends, with no NUL behind it.
    std::vector<char> buffer(data, data + size);
    unsigned sum = 0;
    zq::misc::CXmlParser::Parse(buffer.data(), buffer.size(), &sum, Element, Attribute, Element, Element, Text);
    return 0;
}
