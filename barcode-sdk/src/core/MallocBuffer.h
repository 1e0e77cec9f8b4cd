// A block that the builder services hand out with malloc (query replies, BMP files): the caller
// owns it and frees it with free, as their interface says.
#pragma once
#include <cstdlib>
#include <memory>

namespace bsdk {

struct FreeMalloc {
    void operator()(unsigned char* p) const { std::free(p); }
};
using MallocBuffer = std::unique_ptr<unsigned char, FreeMalloc>;

}  // namespace bsdk
