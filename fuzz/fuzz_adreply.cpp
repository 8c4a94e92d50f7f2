// The ad-configuration server's reply of any bytes: refused with a reason, or read whole.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ads/ad_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string body(reinterpret_cast<const char*>(data), size);  // the reader takes a C string
    AdReply reply;
    std::string why;
    if (!readAdReply(body.c_str(), reply, why) && why.empty()) __builtin_trap();
    return 0;
}
