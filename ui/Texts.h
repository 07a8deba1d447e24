#pragma once
// The window's fixed texts, as code page 936 bytes (the UTF-8 reading in each comment).
// A hex escape is closed by starting a new literal wherever a letter or digit follows.

namespace texts {
inline constexpr char windowTitle[] = "Tavimor";
inline constexpr char qqNumberLabel[] = "QQ\xBA\xC5\xC2\xEB\xA3\xBA";        // QQ号码：
inline constexpr char groupNumberLabel[] = "\xC8\xBA\xBA\xC5\xC2\xEB\xA3\xBA";  // 群号码：
inline constexpr char viewButton[] = "\xB2\xE9\xBF\xB4";                      // 查看
inline constexpr char avatarFrame[] = "QQ\xCD\xB7\xCF\xF1";                   // QQ头像
inline constexpr char groupIconFrame[] = "\xC8\xBA\xCD\xBC\xB1\xEA";          // 群图标
inline constexpr char saveAvatarButton[] = "\xB1\xA3\xB4\xE6QQ\xCD\xB7\xCF\xF1";         // 保存QQ头像
inline constexpr char saveGroupIconButton[] = "\xB1\xA3\xB4\xE6\xC8\xBA\xCD\xBC\xB1\xEA";  // 保存群图标
inline constexpr char clockLabel[] = "\xCF\xD6\xD4\xDA\xCA\xB1\xBC\xE4\xA3\xBA";        // 现在时间：
inline constexpr char makerLink[] = "\xBF\xAA\xB7\xA2\xA3\xBA" "Orvinta";              // 开发：Orvinta
inline constexpr char versionLabel[] = "\xB0\xE6\xB1\xBE\xBA\xC5\xA3\xBA" "Ver1.0";    // 版本号：Ver1.0
// 无法加载启动窗口。
inline constexpr char loadFailure[] =
    "\xCE\xDE\xB7\xA8\xBC\xD3\xD4\xD8\xC6\xF4\xB6\xAF\xB4\xB0\xBF\xDA\xA1\xA3";
}  // namespace texts
