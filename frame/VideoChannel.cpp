/*
 * Looks the address up afresh on each call and keeps nothing.
 */
#include "frame/VideoChannel.h"

#include <cstdlib>

std::string videoChannelAddress() {
    const char* value = std::getenv(kVideoChannelAddressVariable);
    if (value && *value) return value;
    return kDefaultVideoChannelAddress;
}
