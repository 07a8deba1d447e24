#pragma once
// The two picture services the stand-in plays: the classic one over plain HTTP
// (face1.qun.qq.com, face2.qun.qq.com; a proxy's GET) and the current one over HTTPS
// (q1.qlogo.cn, p.qlogo.cn; a CONNECT tunnel that carries TLS).
#include <cstddef>

namespace standin {

enum class Service { Classic, Current };

inline constexpr std::size_t serviceCount = 2;

constexpr std::size_t indexOf(Service service) {
    return service == Service::Classic ? 0 : 1;
}

}  // namespace standin
