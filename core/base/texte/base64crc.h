// Base64 (plain characters for binary data inside saved XML) and the CRC-32 signature of data whose
// change must be detected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Standard Base64 (RFC 4648 alphabet, "=" padding), no line breaks.
std::string Base64EncodeChaine(std::string_view donnees);
// The decoded bytes; empty for a text whose length is not a multiple of 4 or that holds anything
// outside the alphabet (blanks and line breaks included) or "=" before the end.
std::string Base64DecodeChaine(std::string_view texte);

// Continues a CRC-32 (reflected polynomial 0xEDB88320) over `longueur` bytes.
uint32_t Crc32MiseAJour(uint32_t crc, const void* donnees, size_t longueur);
// Start value all ones and no final inversion ("123456789" gives 0x340BC6D9); 0 for an empty string.
int32_t Crc32Ansi(std::string_view donnees);
// Crc32Ansi of the text in the system's 8-bit code page (Windows-1252).
int32_t Crc32Chaine(std::string_view texteUtf8);
