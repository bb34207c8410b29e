/*
 * Builds the class description once, on first use, with a factory for new lists.
 */
#include "core/base/xml/stringlist.h"

const TClasseInfo& TStringList::StaticClassInfo() {
    static const TClasseInfo info("TStringList", &TPersistent::StaticClassInfo(), FabriqueDe<TStringList>,
                                  {});
    return info;
}
