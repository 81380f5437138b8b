// ModelLoaderCmd: runs a variant command script against one scene subject. The commands pick colours and
// materials (at random or by rule) into the subject's customColors and customMaterials, which the draw side
// applies by name, and hide or show the model's elements; scripts have text variables, "if" blocks and
// forward jumps. Leans on XMLparser for the tags and on getRandom for every random choice.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "data/XMLparser.h"

class MaterialAdjust;
class NamedColor;
class SceneSubj;

class ModelLoaderCmd : public XMLparser {
public:
    // Reads the script (a full path or a data path) for the subject, in the subject's own list.
    // NOTE: the subject must outlive the reader; what the script stores stays with the subject.
    ModelLoaderCmd(const std::string& filePath, SceneSubj* pSubj);
    // Frees the temporary colours and adjustments; the subject's lists stay as the script left them.
    ~ModelLoaderCmd() override;
    ModelLoaderCmd(const ModelLoaderCmd&) = delete;
    ModelLoaderCmd& operator=(const ModelLoaderCmd&) = delete;

    // Carries out the current command. 1 done, -1 after an error message (the command had no effect).
    int processTag() override;

    // Returns one of the comma-separated choices (trimmed), drawn with getRandom.
    static std::string pickOneOf(const std::string& choices);
    // Returns the colour of the name: "#rrggbb[aa]" and "random" make a new temporary one; any other name is
    // looked up in the temporary colours, the subject's custom ones, then the program's. nullptr when none
    // (a malformed "#" colour is logged).
    NamedColor* getColor(const std::string& colorName);
    // Returns the adjustment of the name: the subject's custom ones first, then the temporary ones, then the
    // program's. nullptr when none.
    MaterialAdjust* findCmdMaterialAdjust(const std::string& adjustName);

    // Command handlers: the current tag is currentTag. 1 done, -1 after an error message.
    int processTag_setMaterial();
    int processTag_element();
    int processTag_proceedTo();
    int processTag_nothing();  // "label" and "/if"
    int processTag_if();
    int processTag_setVar();
    int processTag_setColor();

    SceneSubj* pSubj = nullptr;                                  // the script's target, not owned
    std::vector<SceneSubj*>* pSubjs = nullptr;                   // the list the target lives in, not owned
    std::vector<MaterialAdjust*>* pTempMaterialAdjusts = nullptr;  // owned, with its records; made on first use
    std::vector<NamedColor*>* pTempColors = nullptr;             // owned, with its records; made on first use
    std::map<std::string, std::string> variables;

private:
    // The source of "setColor" and "setMaterial": pickOneOf of "pickOneOf", else "valueOf"; "" when there is
    // none, logged as the "material" or "color" that can't be set.
    std::string readSource(const char* what) const;
    // Logs that the "material" or "color" of the name can't be found. Returns -1.
    int logNotFound(const char* what, const std::string& name) const;
    // The operand of "if" from "val<n>" (its text) or "var<n>" (the variable it names, made when missing);
    // *pName gets the variable's name, "" for a "val" or no operand.
    std::string readOperand(const std::string& n, std::string* pName);
    // 1 when the colours of the two names pack the same, 0 when they differ, -1 when a name names no colour
    // (logged, each such name).
    int sameColor(const std::string& name1, const std::string& name2);
    // Reads tags without carrying them out up to the "/if" that closes the current block, nested blocks
    // skipped whole; to the end of the script when there is none.
    void skipBlock();
    // Copies the target name of the command into a 32-character field; a longer name is cut, and logged.
    void copyTargetName(char* field, const std::string& targetName);
    // Appends a copy of the source, named as the target, to the list in place of the list's first entry of
    // that name, which is freed.
    template <typename Record, typename Owner>
    void storeCopy(std::vector<Record*>* pList, const Record& source, const std::string& targetName,
                   char (Owner::*nameField)[32]);
    // Appends a new temporary colour of the four bytes (red first). Returns it.
    NamedColor* addTempColor(const unsigned int* bytes);
};
