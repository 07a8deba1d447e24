#pragma once
// SaveFileRequest: what the platform's save-file dialog is asked with, field for field
// as the Windows dialog request holds it. Texts are code page 936 bytes; an absent
// text is a null pointer there.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

// Option bits.
inline constexpr std::uint32_t ofnOverwritePrompt = 0x2;
inline constexpr std::uint32_t ofnHideReadOnly = 0x4;
inline constexpr std::uint32_t ofnNoChangeDir = 0x8;
inline constexpr std::uint32_t ofnEnableHook = 0x20;
inline constexpr std::uint32_t ofnPathMustExist = 0x800;
inline constexpr std::uint32_t ofnFileMustExist = 0x1000;
inline constexpr std::uint32_t ofnCreatePrompt = 0x2000;
inline constexpr std::uint32_t ofnExplorer = 0x80000;
inline constexpr std::uint32_t ofnEnableSizing = 0x800000;

inline constexpr std::uint32_t saveFileRequestSize = 76;
inline constexpr std::size_t fileBufferSize = 260;
inline constexpr std::size_t fileTitleBufferSize = 64;

struct SaveFileRequest {
    std::uint32_t structSize = 0;
    std::uint32_t flags = 0;
    // Description and pattern pairs, each ended by a NUL byte, the list by one more.
    std::optional<std::string> filter;
    std::uint32_t filterIndex = 0; // one-based; 0 is none
    // In: the proposed name; out: the full path chosen, NUL-ended.
    std::array<char, fileBufferSize> file{};
    std::uint32_t maxFile = 0;
    // Out: the bare name of the file chosen.
    std::array<char, fileTitleBufferSize> fileTitle{};
    std::uint32_t maxFileTitle = 0;
    std::optional<std::string> initialDir;
    std::optional<std::string> title;
    std::optional<std::string> defaultExtension;
};
