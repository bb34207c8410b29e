// A document of the document library, loaded and created as the program does, with its curves;
// released and the library unloaded after each test.
#pragma once

#include "../chemins_construction.h"
#include "core/program/chargeinterface.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/safecall.h"

#include <gtest/gtest.h>

inline const char* const CheminMelvane = CheminConstruction("/lib/pirox/ObjetCOM/libMelvane.so");

class DocumentCharge : public ::testing::Test {
protected:
    void SetUp() override {
        CoChargeInterface::Charge(CheminMelvane);
        IUnknown* brut = nullptr;
        CoChargeInterface::Create(&brut, CheminMelvane);
        ASSERT_NE(brut, nullptr);
        edition = ComPtr<IUnknown>::Attach(brut).As<IEdition>();
        ASSERT_TRUE(edition);
        OleCheck(edition->Init(nullptr, nullptr));
        OleCheck(edition->Courbes(courbes.Put()));
        ASSERT_TRUE(courbes);
    }
    void TearDown() override {
        courbes = nullptr;
        if (edition) OleCheck(edition->CleanBeforeNil());
        edition = nullptr;
        CoChargeInterface::Decharge(CheminMelvane);
    }

    ComPtr<IEdition> edition;
    ComPtr<ICourbes2D> courbes;
};
