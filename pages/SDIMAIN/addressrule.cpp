// SPDX-License-Identifier: MIT
#include "pages/SDIMAIN/addressrule.h"

namespace AddressRule {

bool holds(QStringView text)
{
    if (!text.startsWith(u"http://") && !text.startsWith(u"https://"))
        return false;
    // Longer than 10 characters: count code points, stopping as soon as there are enough,
    // so that a pasted megabyte costs no more than a short address.
    int characters = 0;
    for (qsizetype i = 0; i < text.size() && characters <= 10; ++i) {
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            ++characters;
    }
    return characters > 10;
}

} // namespace AddressRule
