// Property walker bound to one object: lists its properties (walking the whole object tree) and
// converts simple property values to and from text.
#pragma once

#include "core/base/xml/persistent.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TRTTIEnabler {
public:
    TRTTIEnabler() = default;
    TRTTIEnabler(const TRTTIEnabler&) = delete;
    TRTTIEnabler& operator=(const TRTTIEnabler&) = delete;
    virtual ~TRTTIEnabler() = default;

    // Virtual constructor: a new engine of the same class.
    virtual std::unique_ptr<TRTTIEnabler> create() const = 0;
    virtual void SetRTTIObject(TPersistent* Value);

    TPersistent* RTTIObject() const { return fobj; }
    const std::string& TagName() const { return ftag; }
    void SetTagName(std::string tag) { ftag = std::move(tag); }
    const std::string& TagClassType() const { return ftagclasstype; }
    void SetTagClassType(std::string t) { ftagclasstype = std::move(t); }
    TTypeKinds FindTypes() const { return ffindTypes; }
    void SetFindTypes(TTypeKinds k) { ffindTypes = k; }

    int propertyCount() const { return listeExiste ? static_cast<int>(props.size()) : -1; }
    std::string propertynames(int index) const;
    TTypeKind propertyTypes(int index) const;
    std::string propertyVarTypes(int index) const;
    int indexof(const std::string& name) const;
    int ChildObjectCount() const { return static_cast<int>(objs.size()); }
    std::string ChildObjectName(int index) const;
    TPersistent* ChildObject(const std::string& name) const;
    // Child engine bound to the class property of that name (nullptr when none).
    TRTTIEnabler* ChildEngine(const std::string& name) const;

    std::string PropertyValue(const std::string& name);
    void SetPropertyValue(const std::string& name, std::string value);

    std::string PointEtViguleTODecimalSeparator(const std::string& Fieldname, const std::string& Value) const;
    std::string DecimalSeparatorToVirgule(const std::string& Fieldname, const std::string& Value) const;
    bool ConversionDuNan(const std::string& Fieldname, const std::string& Value, double& Vin) const;

    // Kind of the last property assigned from an empty text.
    TTypeKind i = tkUnknown;

protected:
    const TPropInfo* Propriete(const std::string& name) const;
    // The engine used for every nested object, collection item and owned component.
    TRTTIEnabler& Cache();

    TPersistent* fobj = nullptr;
    bool listeExiste = false;
    std::vector<std::pair<std::string, const TPropInfo*>> props;
    std::vector<std::pair<std::string, std::unique_ptr<TRTTIEnabler>>> objs;
    std::string ftag;
    std::string ftagclasstype = "nil";
    std::unique_ptr<TRTTIEnabler> QCache;
    TTypeKinds ffindTypes = tkProprietesParDefaut;
};
