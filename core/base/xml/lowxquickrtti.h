// String-search engine: finds each element by searching the text, values taken unchanged.
#pragma once

#include "core/base/xml/customxmlrtti.h"

class TLowXQuickRTTI : public TCustomXMLRTTI {
public:
    std::unique_ptr<TRTTIEnabler> create() const override { return std::make_unique<TLowXQuickRTTI>(); }

protected:
    void ChargeXML(std::string_view texte) override;
    bool RenommeErreurEnfant() const override { return false; }
};
