#pragma once

#include "bytes/ByteBlock.h"

#include <new>

// A picture box holds the bytes it was given and shows them. replaceHeldBytes lets the old
// bytes go before the new ones are copied, so the two are never held at once, then runs
// show on the new ones. Where the memory left is too little to keep the bytes, none are
// held; too little to decode them, they are kept. Either way, forget clears what is shown.
// The caller stops anything still reading the old bytes first.
template <class Show, class Forget>
void replaceHeldBytes(ByteBlock& held, const ByteBlock& block, Show show, Forget forget) {
    ByteBlock().swap(held);
    try {
        held = block;
        if (!held.empty()) show();
    } catch (const std::bad_alloc&) {
        forget();
    }
}
