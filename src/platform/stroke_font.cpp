#include "platform/stroke_font.h"

namespace kudlen {

// Placeholder until the font format lands: no stroked font.
std::optional<StrokeFont> StrokeFont::Load(const std::string&) { return std::nullopt; }
std::optional<StrokeFont> StrokeFont::Parse(std::span<const uint8_t>) { return std::nullopt; }
void StrokeFont::Draw(int, int, int, std::string_view, const LineFn&) const {}
int StrokeFont::TextWidth(int, std::string_view) const { return 0; }

}  // namespace kudlen
