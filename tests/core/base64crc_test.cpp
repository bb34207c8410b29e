/*
 * Checks Base64 coding, a CRC-32 variant and the conversion between UTF-8 and the ANSI code page.
 * Fixed vectors pin down the CRC first, then a bit-by-bit reference written here judges it on
 * pseudo-random data. The last CRC test ties it to the code page: a UTF-8 text must give the CRC
 * of its ANSI bytes. The tests share no state, so their order is free.
 */
#include "core/base/texte/base64crc.h"
#include "core/base/texte/pagecode.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// RFC 4648, section 10.
TEST(Base64, StandardVectorsBothWays) {
    const std::pair<const char*, const char*> cas[] = {
        {"", ""},           {"f", "Zg=="},          {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [clair, code] : cas) {
        EXPECT_EQ(Base64EncodeChaine(clair), code);
        EXPECT_EQ(Base64DecodeChaine(code), clair);
    }
}

// Steps of 7 take n through each remainder modulo 3, hence through each padding: n = 7 leaves one
// byte over and gives (7 + 2) / 3 * 4 = 12 characters.
TEST(Base64, AllBytesAndLengthsRoundTrip) {
    std::string tous;
    for (int i = 0; i < 256; ++i) tous += static_cast<char>(i);
    for (size_t n = 0; n <= tous.size(); n += 7) {
        const std::string d = tous.substr(0, n);
        const std::string e = Base64EncodeChaine(d);
        EXPECT_EQ(e.size(), (n + 2) / 3 * 4);
        EXPECT_EQ(e.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(Base64DecodeChaine(e), d);
    }
    EXPECT_EQ(Base64EncodeChaine(std::string("\xFF\xFE\x00", 3)), "//4A");
}

// One bad group voids the whole text: "Zm9vY" does not give "foo". The empty result is also that
// of an empty text, so the result alone does not tell them apart.
TEST(Base64, MalformedTextsGiveNothing) {
    for (const char* mauvais : {"Zg=", "Zm9", "Zm9vY", "Zm9v Yg==", "Zm9v\r\nYg==", "Zm9vYg=\n", "Zg=\n",
                                "Zg==Zm9v", "Z!==", "=Zg=", "====", "Zm9vYmF*"})
        EXPECT_EQ(Base64DecodeChaine(mauvais), "") << mauvais;
    // A third "=" ends the data after one byte.
    EXPECT_EQ(Base64DecodeChaine("Zg=A"), "f");
    // The four low bits left over from "m" (0110) are dropped although not zero.
    EXPECT_EQ(Base64DecodeChaine("Zm=v"), "f");
}

// Takes and returns the raw register, with no inversion at either end, so it compares directly
// with Crc32MiseAJour.
uint32_t CrcOctetParOctet(uint32_t crc, const std::string& d) {
    for (unsigned char b : d) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

TEST(Crc32, ThisVariantHasNoFinalInversion) {
    EXPECT_EQ(static_cast<uint32_t>(Crc32Ansi("123456789")), 0x340BC6D9u); // the common CRC-32 gives CBF43926
    EXPECT_EQ(Crc32Ansi("123456789"), 0x340BC6D9);
    EXPECT_EQ(static_cast<uint32_t>(Crc32Ansi("a")), ~0xE8B7BE43u);
    EXPECT_EQ(static_cast<uint32_t>(Crc32Ansi("abc")), ~0x352441C2u);
    EXPECT_LT(Crc32Ansi("abc"), 0); // returned signed
    EXPECT_EQ(static_cast<uint32_t>(Crc32Ansi("The quick brown fox jumps over the lazy dog")), ~0x414FA339u);
    // The raw register would still be 0xFFFFFFFF here, which is -1 once signed.
    EXPECT_EQ(Crc32Ansi(""), 0); // not the start value
    EXPECT_EQ(Crc32MiseAJour(0xFFFFFFFFu, "", 0), 0xFFFFFFFFu);
}

TEST(Crc32, ContinuationAndWideUpdateMatchTheByteRule) {
    std::mt19937 gen(7);
    std::string d(1000, '\0');
    for (char& c : d) c = static_cast<char>(gen());
    for (size_t debut : {0u, 1u, 3u, 7u})
        for (size_t n : {0u, 1u, 7u, 8u, 9u, 63u, 64u, 500u, 993u}) {
            // The largest pair, 7 + 993 = 1000, ends exactly on the last byte.
            if (debut + n > d.size()) continue;
            const std::string part = d.substr(debut, n);
            EXPECT_EQ(Crc32MiseAJour(0xFFFFFFFFu, d.data() + debut, n), CrcOctetParOctet(0xFFFFFFFFu, part));
        }
    // In two pieces as in one.
    uint32_t crc = Crc32MiseAJour(0xFFFFFFFFu, d.data(), 333);
    // The first result serves as the next start value as it stands, since the update inverts
    // nothing.
    crc = Crc32MiseAJour(crc, d.data() + 333, d.size() - 333);
    EXPECT_EQ(crc, CrcOctetParOctet(0xFFFFFFFFu, d));
}

TEST(Crc32, WideTextThroughTheAnsiCodePage) {
    const std::string ansi = "Temp\xE9rature \x80 \x9C";
    const std::string utf8 = "Température € œ";
    EXPECT_EQ(AnsiVersUtf8(ansi), utf8);
    EXPECT_EQ(Utf8VersAnsi(utf8), ansi);
    EXPECT_EQ(Crc32Chaine(utf8), Crc32Ansi(ansi));
    EXPECT_EQ(Crc32Chaine("123456789"), 0x340BC6D9);
    EXPECT_EQ(Crc32Chaine(""), 0);
}

TEST(PageDeCode, WhatTheCodePageLacks) {
    EXPECT_EQ(Utf8VersAnsi("αx"), "?x");            // no Greek in Windows-1252
    // The literal is split because "b" is a hex digit and would be read as part of the escape.
    EXPECT_EQ(Utf8VersAnsi("a\xFF" "b"), "a?b");    // not UTF-8
    EXPECT_EQ(Utf8VersAnsi("a\xC3"), "a?");         // cut character
    EXPECT_EQ(AnsiVersUtf8("\x81\x41"), "\xC2\x81" "A");
    std::string tous;
    // Starts at 1; a zero byte is covered by the ASCII test below.
    for (int i = 1; i < 256; ++i) tous += static_cast<char>(i);
    EXPECT_EQ(Utf8VersAnsi(AnsiVersUtf8(tous)), tous);
}

// Plain ASCII comes back as it is; one byte from 0x80 anywhere, even last, is converted.
TEST(PageDeCode, PlainAsciiAndASingleHighByte) {
    const std::string ascii[] = {
        "", "C0*2+1", std::string("a\0b", 3), "\x01\t\r\n\x1F", "\x7F~ ", std::string(100, 'z')};
    for (const std::string& t : ascii) {
        EXPECT_EQ(Utf8VersAnsi(t), t);
        EXPECT_EQ(AnsiVersUtf8(t), t);
    }
    struct Cas {
        std::string utf8, ansi;
    };
    const Cas cas[] = {
        {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},
        {"x*2+\xC2\xB0", "x*2+\xB0"},
        {std::string(40, 'a') + "\xE2\x82\xAC", std::string(40, 'a') + "\x80"},
        {"\xC2\x81", "\x81"},
        {"ab\xC3", "ab?"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Utf8VersAnsi(c.utf8), c.ansi);
        // A "?" stands for a lost character, so the way back cannot restore the UTF-8 text.
        if (c.ansi.back() != '?') {
            EXPECT_EQ(AnsiVersUtf8(c.ansi), c.utf8);
        }
    }
}

} // namespace
