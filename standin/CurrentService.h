#pragma once
// The current picture service's hosts and the requests they answer:
//   https://q1.qlogo.cn/g?b=qq&nk=N&s=640   the avatar of user N
//   https://p.qlogo.cn/gh/N/N/640           the icon of group N
// Its pictures come from the subfolder of the picture folder named after the host.
#include "standin/RequestHead.h"

#include <optional>
#include <string>
#include <string_view>

namespace standin {

inline constexpr std::string_view avatarHost = "q1.qlogo.cn";
inline constexpr std::string_view groupHost = "p.qlogo.cn";

// The host a CONNECT target names when it is one of the two on port 443
// ("q1.qlogo.cn:443", in any letter case), in lower case; nothing for any other.
std::optional<std::string> tunnelHostOf(std::string_view connectTarget);

// What a request inside a tunnel to host asks for: "/g?...&nk=N&..." on q1.qlogo.cn,
// "/gh/N/N/SIZE" (the same N twice, a trailing slash allowed) on p.qlogo.cn. The
// uin is N as sent (empty when "nk" is missing or empty); isPicture is false for
// any other path, or a path of the other host.
PictureQuery parseCurrentTarget(std::string_view host, std::string_view target);

}  // namespace standin
