/*
 * Compile-time colour numbers shared by the controls and panels; each stays a plain 32-bit value
 * until drawing code wraps it in a juce::Colour.
 */
#pragma once

#include <cstdint>

// The editor's fixed colours, as ARGB values (alpha in the top byte).
struct Palette
{
    // Every entry has ff as its top byte, so all are fully opaque. Where a translucent shade is
    // needed, the drawing code replaces the alpha and keeps the red, green and blue given here.
    static constexpr std::uint32_t text = 0xffeef1f8;
    static constexpr std::uint32_t violetDeep = 0xff5436d6;
    static constexpr std::uint32_t slate = 0xff94a3b8;
    static constexpr std::uint32_t dim = 0xff4f5970;
    static constexpr std::uint32_t violetLight = 0xffb49fff;
    static constexpr std::uint32_t amber = 0xfff59e0b;
    static constexpr std::uint32_t panel = 0xff06080f;
    static constexpr std::uint32_t violet = 0xff6d4aff;
    static constexpr std::uint32_t mist = 0xffe2e8f0;
    static constexpr std::uint32_t lavender = 0xffc4b5fd;
    static constexpr std::uint32_t grey = 0xff76829d;
    static constexpr std::uint32_t white = 0xffffffff;
    static constexpr std::uint32_t amberPale = 0xfffef3c7;
    static constexpr std::uint32_t accent = 0xff8b6cff;
    static constexpr std::uint32_t textOff = 0xffa8b2c8;
    static constexpr std::uint32_t buttonBody = 0xff161c2d;
    static constexpr std::uint32_t buttonShade = 0xff101524;
    static constexpr std::uint32_t buttonHover = 0xff1c243a;
};
