#pragma once
// The address of the maker's video-channel page, opened by the video-channel
// icons of the title and the level select. It is a setting: the environment
// variable ICECREAM_VIDEO_CHANNEL_URL, when set and not empty, overrides the
// built-in default kDefaultVideoChannelAddress. This is the one place that
// reads it.
#include <string>

inline constexpr const char* kVideoChannelAddressVariable = "ICECREAM_VIDEO_CHANNEL_URL";
inline constexpr const char* kDefaultVideoChannelAddress = "https://www.youtube.com/@brenquovix";

std::string videoChannelAddress();
