// The page's "Send to another device": the pet's save file in a link's fragment, which browsers
// never send to a server, so that a pet moves between browsers without an account. The fragment
// is "pet=" and the 62 bytes in base64url, then "." and the bytes' CRC-32 in base64url, so that a
// link cut short or mistyped is refused instead of read as another pet.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kudlen::page {

// The fragment (without the "#") that carries `save`.
std::string PetLinkFragment(std::span<const uint8_t> save);

// What a fragment with "pet=" carries: the save file, or why it is refused (damaged, cut short,
// not a save file), in words for the player.
struct LinkedPet {
  std::vector<uint8_t> save;
  std::string why;  // empty: `save` is a save file
};
// nullopt when the fragment carries no pet (an ordinary visit).
std::optional<LinkedPet> PetFromLinkFragment(std::string_view fragment);

}  // namespace kudlen::page
