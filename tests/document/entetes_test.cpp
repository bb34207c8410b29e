// The interface headers of the document stand alone and carry the identifiers the system relies on.
#include "shared/affichages.h"
#include "shared/capteurs.h"
#include "shared/commentaires.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/feuillecalcul.h"
#include "shared/marqueurs.h"
#include "shared/safearray.h"
#include "shared/tableur.h"
#include "shared/unites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// Checks fixed values and rules of the shared headers without opening a document: the bits of
// NaNPirox, the identifiers of interfaces and units, and when an array may change size.
TEST(Entetes, NaNPiroxALeMotifDesFichiers) {
    uint64_t bits = 0;
    std::memcpy(&bits, &NaNPirox, sizeof bits);
    // The bits are compared because a NaN is not equal even to itself.
    EXPECT_EQ(bits, 0xFFF8000000000000ull);
}

TEST(Entetes, IdentifiantsDesInterfaces) {
    EXPECT_EQ(IEdition::IID, GuidLiteral("{5B5C9CC7-F618-4FA5-8BDD-3BAD203935D4}"));
    EXPECT_EQ(ICallBackEdition::IID, GuidLiteral("{C42C333D-BB04-4703-81E2-AA3E9799A25B}"));
    EXPECT_EQ(ICourbe1D::IID, GuidLiteral("{237091B5-CDD3-4C52-AFBE-5C3561E46444}"));
    EXPECT_EQ(ICourbe2D::IID, GuidLiteral("{A8279024-99BA-4536-8E97-CF58E50DF03A}"));
    EXPECT_EQ(ICourbes2D::IID, GuidLiteral("{9DEC77E3-5FEB-47F0-9AA4-2744026DA32B}"));
    EXPECT_EQ(IDataXML::IID, GuidLiteral("{FC1BBBC3-57BC-40F0-919E-720E4BEBBC73}"));
    EXPECT_EQ(IManagerBase::IID, GuidLiteral("{0FEDFA69-3DB7-4C81-9F3D-E3DB3547C43C}"));
    EXPECT_EQ(IDF_UniteKilogramme, GuidLiteral("{901934CE-3A00-40B8-8046-E558478AD36B}"));
    EXPECT_TRUE(IDF_UniteSansUnite.IsNull());
}

TEST(Entetes, TableauVerrouilleNeChangePasDeTaille) {
    TSafeArrayDouble a(3);
    {
        // The lock lasts until the end of this inner block. Until then Redim refuses and the
        // length stays 3; afterwards the same array can grow.
        TSafeArrayLock verrou(&a);
        EXPECT_FALSE(a.Redim(10));
        EXPECT_EQ(a.Length(), 3);
    }
    EXPECT_TRUE(a.Redim(5));
    EXPECT_EQ(a.Length(), 5);
    // Growing from 3 to 5 elements fills the new ones with NaN, not zero.
    EXPECT_TRUE(std::isnan(a[4]));
}
