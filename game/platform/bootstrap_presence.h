#pragma once
// The stored switch of the Discord presence: "false" turns the presence off; any
// other value, or none, leaves it on. The settings window writes it and then
// dispatches the window event below, which the presence loop listens for.
#include <string_view>

namespace qwib {

class WebStorage;

inline constexpr std::string_view kDiscordPresencePreferenceKey = "qwib_discord_rich_presence_enabled";
inline constexpr std::string_view kDiscordPresencePreferenceEvent = "qwib:discord-presence-preference";

bool isDiscordRichPresenceEnabled(WebStorage& storage);

}  // namespace qwib
