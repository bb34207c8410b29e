// One element of a parsed object XML text (node-tree engine).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TMiddleXNode {
public:
    // Deepest nesting accepted from a text: deeper texts are refused with a clear message.
    static constexpr int ProfondeurMax = 256;

    TMiddleXNode() = default;
    TMiddleXNode(const TMiddleXNode&) = delete;
    TMiddleXNode& operator=(const TMiddleXNode&) = delete;

    const std::string& Tag() const { return ftag; }
    const std::string& NameSpace() const { return fns; }
    const std::string& Body() const { return fbody; }
    const std::vector<std::pair<std::string, std::string>>& Properties() const { return fproperties; }
    // Value of an attribute (exact name), empty when absent.
    std::string Attribut(std::string_view nom) const;
    bool ShortTags() const { return fshort; }
    void SetShortTags(bool b) { fshort = b; }
    bool BuildChildren() const { return fbuild; }
    TMiddleXNode* Parent() const { return fparent; }

    // The element's text.
    std::string XML() const;
    // Parses a text into this node (only for a node whose BuildChildren is true).
    void SetXML(std::string_view texte);
    std::string StoredValue() const;

    int ChildNodeCount() const { return static_cast<int>(fchildren.size()); }
    TMiddleXNode* ChildNode(int index) const { return fchildren.at(static_cast<size_t>(index)).get(); }
    TMiddleXNode* AddChildNode();
    int IndexByName(std::string_view tag) const;
    void DeleteChildNode(int index);

private:
    void AjouteXML(std::string& s) const;
    void Vide();
    void NomEtAttributs(std::string_view jeton);

    std::string ftag;
    std::string fns;
    std::string fbody;
    std::vector<std::pair<std::string, std::string>> fproperties;
    std::vector<std::unique_ptr<TMiddleXNode>> fchildren;
    bool fshort = false;
    bool fbuild = true;
    TMiddleXNode* fparent = nullptr;
};
