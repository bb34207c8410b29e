// Node-tree engine: parses the text into a tree of TMiddleXNode and looks properties up among the
// children of the root.
#pragma once

#include "core/base/xml/customxmlrtti.h"
#include "core/base/xml/middlexnode.h"

class TMiddleXQuickRTTI : public TCustomXMLRTTI {
public:
    std::unique_ptr<TRTTIEnabler> create() const override { return std::make_unique<TMiddleXQuickRTTI>(); }
    const TMiddleXNode& Node() const { return fnode; }

protected:
    void ChargeXML(std::string_view texte) override;
    bool RenommeErreurEnfant() const override { return true; }

private:
    TMiddleXNode fnode;
};
