// Base of the document objects that save themselves as object XML: a reference-counted boundary
// object bound to a serializer engine.
#pragma once

#include "core/base/xml/customxmlrtti.h"
#include "core/base/xml/persistent.h"
#include "shared/unknown.h"

#include <memory>
#include <string>
#include <string_view>

class TInterface_ObjectSauvegarde : public TExceptionCOM, public TPersistent {
    PIROX_CLASSE_PERSISTANTE
public:
    // Made with the node-tree engine.
    TInterface_ObjectSauvegarde();

    virtual void AssignTo(TInterface_ObjectSauvegarde* Dest);
    virtual std::string GetDataXML(const std::string& aTag);
    virtual void SetDataXML(const std::string& aTag, std::string_view Value);
    virtual void Lire(const std::string& aNomFichier, const std::string& aTag);
    virtual void Ecrire(const std::string& aNomFichier, const std::string& aTag, bool Overwrite);
    virtual void Assign(TInterface_ObjectSauvegarde* Source);
    virtual void BeforeGet() {}
    virtual void AfterSet() {}
    virtual void AfterGet() {}
    virtual void BeforeSet() {}

    std::string SaveToXML(const std::string& sTagName);
    void LoadFromXML(const std::string& sTagName, std::string_view sXML);
    // Replaces the engine by the string-search engine.
    void PasserMoteurRapide();
    // The engine is made on first use: documents hold many small saved objects that never need one.
    TCustomXMLRTTI* Moteur() const;

    // Owner query of the class library: no owner in the base.
    virtual TPersistent* GetOwner() const { return nullptr; }
    std::string GetNamePath() const;

protected:
    mutable std::unique_ptr<TCustomXMLRTTI> fq;
};
