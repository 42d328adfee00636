/*
 * Turns a save file's bytes into link text and back. Writing joins the prefix, the encoded bytes,
 * a dot and their encoded CRC. Reading tests the prefix, the digits, the CRC's length, the CRC and
 * last the save itself, and stops at the first that fails. A missing prefix gives nullopt; the
 * other failures give an empty save with a reason.
 */
#include "page/pet_link.h"

#include <array>

#include "pet/save_check.h"

namespace kudlen::page {
namespace {

constexpr std::string_view kPrefix = "pet=";
constexpr std::string_view kDigits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The CRC-32 of zlib and PNG (polynomial 0xEDB88320, reflected).
uint32_t Crc32(std::span<const uint8_t> bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : bytes) {
    crc ^= b;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

std::array<uint8_t, 4> CrcBytes(std::span<const uint8_t> bytes) {
  const uint32_t crc = Crc32(bytes);
  return {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
}

// Base64url without padding.
std::string Encode(std::span<const uint8_t> bytes) {
  std::string text;
  uint32_t bits = 0;
  int count = 0;
  for (uint8_t b : bytes) {
    bits = bits << 8 | b;
    count += 8;
    while (count >= 6) text += kDigits[(bits >> (count -= 6)) & 63];
  }
  // The last bits are filled up with zeros on the right: the single byte 0xFF gives 63, then its
  // two left-over bits as 48, so "_w".
  if (count > 0) text += kDigits[(bits << (6 - count)) & 63];
  return text;
}

std::optional<std::vector<uint8_t>> Decode(std::string_view text) {
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const size_t digit = kDigits.find(c);
    if (digit == std::string_view::npos) return std::nullopt;
    bits = bits << 6 | uint32_t(digit);
    count += 6;
    if (count >= 8) bytes.push_back(uint8_t(bits >> (count -= 8)));
  }
  // Whole bytes leave 0, 2 or 4 bits over; five digits make 30 bits, three bytes and 6 left.
  if (count >= 6) return std::nullopt;  // a digit too many
  return bytes;
}

}  // namespace

std::string PetLinkFragment(std::span<const uint8_t> save) {
  return std::string(kPrefix) + Encode(save) + "." + Encode(CrcBytes(save));
}

std::optional<LinkedPet> PetFromLinkFragment(std::string_view fragment) {
  if (!fragment.starts_with(kPrefix)) return std::nullopt;
  fragment.remove_prefix(kPrefix.size());
  const size_t dot = fragment.find('.');
  const auto save = Decode(fragment.substr(0, dot));
  // Without a dot the first part is the whole text and there is no CRC, so the link is refused as
  // cut short.
  const auto crc = dot == std::string_view::npos ? std::nullopt : Decode(fragment.substr(dot + 1));
  if (!save || !crc || crc->size() != 4) return LinkedPet{{}, "the link is damaged or cut short"};
  if (CrcBytes(*save) != std::array{(*crc)[0], (*crc)[1], (*crc)[2], (*crc)[3]})
    return LinkedPet{{}, "the link is damaged: the pet in it does not match its check"};
  if (Result<> checked = CheckSaveFile(*save, SaveCheck::kStrict); !checked)
    return LinkedPet{{}, checked.reason()};
  return LinkedPet{*save, ""};
}

}  // namespace kudlen::page
