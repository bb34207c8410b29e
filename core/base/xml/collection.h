// Collection of items of one base class, saved as one element per item carrying the item's class.
#pragma once

#include "core/base/xml/persistent.h"

#include <memory>
#include <vector>

class TCollection;

class TCollectionItem : public TPersistent {
    PIROX_CLASSE_PERSISTANTE
public:
    TCollection* Collection() const { return collection_; }

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
};

class TCollection : public TPersistent {
    PIROX_CLASSE_PERSISTANTE
public:
    // itemClass: the item class made by Add and named by the items' element tag.
    explicit TCollection(const TClasseInfo& itemClass);

    const TClasseInfo& ItemClass() const { return *itemClass_; }
    int Count() const { return static_cast<int>(items_.size()); }
    TCollectionItem* Items(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    template <class T> T* Item(int index) const { return dynamic_cast<T*>(Items(index)); }

    // A new item of the item class, appended.
    TCollectionItem* Add() { return AjouteItem(*itemClass_); }
    // A new item of the given class, which must derive from the item class; appended.
    TCollectionItem* AjouteItem(const TClasseInfo& classe);
    void Delete(int index);
    void Clear() { items_.clear(); }

private:
    const TClasseInfo* itemClass_;
    std::vector<std::unique_ptr<TCollectionItem>> items_;
};
