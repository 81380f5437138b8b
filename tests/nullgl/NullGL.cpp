// NullGL: the driver's state (objects, bindings, sources, uploaded data), the small preprocessor that
// finds the names a shader variant declares, the entry points, and the lookup glad loads them through.
#include "tests/nullgl/NullGL.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include <glad/gles2.h>

// The version text glad reads first; the rest of the entry points are loaded for the version it names.
static const char* const versionText = "OpenGL ES 3.2 Kestrova NullGL";
// The only extension offered. The count of 1 in nullGetIntegerv and the single index
// nullGetStringi accepts must stay in step with it.
static const char* const extensionName = "GL_KESTROVA_null_driver";

// One kind of GL object: names are handed out from 1 up and never reused within a run.
struct ObjectKind {
    // Starting at 1 keeps 0 free to mean "no object", which the bindings and canBind rely on.
    GLuint nextName = 1;
    std::set<GLuint> live;
};

// One attribute slot of a vertex array. buffer is whichever array buffer was bound when
// nullVertexAttribPointer ran, so binding another one later does not change it. A stride of 0
// means the values are packed one after another.
struct VertexAttrib {
    bool enabled = false;
    GLuint buffer = 0;
    GLint componentsN = 4;
    GLsizei stride = 0;
    intptr_t offset = 0;
    GLuint divisor = 0;  // 0: one value a vertex; n: one value every n instances
};

// What a vertex array holds; the array 0 is the default one GL ES starts with.
struct VertexArray {
    // The element buffer binding belongs to the vertex array, not to the driver as a whole:
    // switching arrays switches it too.
    GLuint elementBuffer = 0;
    std::map<GLuint, VertexAttrib> attribs;
};

// The source is kept as text only; it is first examined when a program it is attached to is
// linked.
struct ShaderObject {
    GLenum kind = 0;
    std::string source;
};

// attached holds shader names, not pointers, so a shader may be deleted while still listed. The
// two maps give each declared name its location and are rebuilt by every link.
struct ProgramObject {
    std::vector<GLuint> attached;
    bool linked = false;
    std::map<std::string, GLint> uniforms;
    std::map<std::string, GLint> attributes;
};

// Everything one run of the driver knows. The maps are keyed by object name, and many functions
// reach them with operator[], which adds an empty entry for a name not there yet; vertex array 0
// comes into being that way. Live objects are therefore counted from the live sets, or from
// shaderObjects and programObjects, which gain entries only on creation.
struct NullGLstate {
    ObjectKind buffers, textures, vertexArrays, framebuffers, renderbuffers, shaderNames;
    std::map<GLuint, std::vector<unsigned char>> bufferData;
    std::map<GLuint, std::vector<unsigned char>> texturePixels;
    std::map<GLuint, VertexArray> vertexArrayState;
    std::map<GLuint, ShaderObject> shaderObjects;
    std::map<GLuint, ProgramObject> programObjects;
    GLuint arrayBuffer = 0;
    GLuint vertexArray = 0;
    GLuint texture2D = 0;
    GLuint framebuffer = 0;
    GLuint renderbuffer = 0;
    GLuint program = 0;
    // Cleared by glGetError, unlike the two fields below, which keep the record of the whole run.
    GLenum pendingError = GL_NO_ERROR;
    int errorsN = 0;
    std::string lastError;
};

// The single driver state that all entry points share, since GL calls carry no context argument.
// loadNullGL replaces it whole.
static NullGLstate state;

// Values read from the engine's arrays land here, so that reading them cannot be optimised away and a
// read past an array's end is seen by the address checker.
static volatile float readSink = 0;

// Records a GL error: glGetError reports the first one until it is read.
static void raiseError(GLenum error, const std::string& what) {
    // Two errors before a read, say GL_INVALID_ENUM then GL_INVALID_VALUE: glGetError gives the
    // first, errorsN grows by 2 and lastError describes the second.
    if (state.pendingError == GL_NO_ERROR)
        state.pendingError = error;
    state.errorsN++;
    state.lastError = what;
}

// Touches all n values, so an array shorter than the call claims is read past its end here, where
// an address checker can report it. The volatile store at the end keeps the loop from being
// removed.
static void readFloats(const GLfloat* values, size_t n) {
    float sum = 0;
    for (size_t i = 0; i < n; i++)
        sum += values[i];
    readSink = sum;
}

static void generateNames(ObjectKind* pKind, GLsizei n, GLuint* names, const char* callName) {
    // Checked before the loop, which would otherwise skip a negative count silently. The caller's
    // array is left unwritten in that case; a count of 0 is valid and makes nothing.
    if (n < 0) {
        raiseError(GL_INVALID_VALUE, std::string(callName) + " with a negative count");
        return;
    }
    for (GLsizei i = 0; i < n; i++) {
        names[i] = pKind->nextName++;
        pKind->live.insert(names[i]);
    }
}

// Binding a name that was never made (or is deleted) is an error in GL ES; 0 unbinds.
static bool canBind(const ObjectKind& kind, GLuint name, const char* callName) {
    if (name == 0 || kind.live.count(name) > 0)
        return true;
    raiseError(GL_INVALID_OPERATION, std::string(callName) + " of a name not made: " + std::to_string(name));
    return false;
}

// On a bad name the error is raised and the previous binding stays in place.
static void bindName(const ObjectKind& kind, GLuint name, GLuint* pBinding, const char* callName) {
    if (canBind(kind, name, callName))
        *pBinding = name;
}

// Deletes the names; 0 and names never made are ignored, and a deleted name that was bound is unbound,
// as GL does. Returns the names deleted.
static std::vector<GLuint> deleteBoundNames(ObjectKind* pKind, GLsizei n, const GLuint* names, GLuint* pBinding) {
    std::vector<GLuint> deleted;
    // erase returns how many entries it removed, so a name listed twice is collected once: with 3
    // live, the list {3, 3, 0} gives {3}. Callers can then drop their own data for exactly the
    // names returned.
    for (GLsizei i = 0; i < n; i++)
        if (names[i] != 0 && pKind->live.erase(names[i]) > 0)
            deleted.push_back(names[i]);
    // 0 is never collected, so with nothing bound this finds no match.
    if (std::find(deleted.begin(), deleted.end(), *pBinding) != deleted.end())
        *pBinding = 0;
    return deleted;
}

// Keeps a copy of uploaded data (zeros when none is given): reading it all is what a driver does.
static void storeBytes(std::vector<unsigned char>* pStored, const void* data, size_t bytesN) {
    // assign replaces the old contents and length, as a new upload to the same object does. With
    // data given, all bytesN bytes are read, so the caller's array must hold that many.
    if (data == nullptr)
        pStored->assign(bytesN, 0);
    else
        pStored->assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + bytesN);
}

// ---- the preprocessor: which lines of a shader variant count ----

// Reads "#if" expressions of defined(..), !, &&, ||, parentheses and integers; other names count as 0.
class ConditionReader {
public:
    // Keeps references only, so the text and the set must outlive the reader. Both uses in
    // findDeclarations build it and read it within one expression.
    ConditionReader(const std::string& text, const std::set<std::string>& defines) : text(text), defines(defines) {}
    bool read() { return readOr() != 0; }

private:
    void skipSpaces() {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
            pos++;
    }
    // Steps over the token only when it is next; otherwise just the spaces before it are consumed,
    // so the caller can try another token. pos never passes the end of the text, which compare
    // needs: it throws for a start beyond the size, while a start at the end simply does not
    // match.
    bool take(const char* token) {
        skipSpaces();
        size_t n = std::strlen(token);
        if (text.compare(pos, n, token) != 0)
            return false;
        pos += n;
        return true;
    }
    // Takes digits as well as letters, so a number comes back as a name too; readPrimary tells
    // them apart by the first character. The result is "" when something else is next.
    std::string readName() {
        skipSpaces();
        size_t start = pos;
        while (pos < text.size() && (std::isalnum(static_cast<unsigned char>(text[pos])) || text[pos] == '_'))
            pos++;
        return text.substr(start, pos - start);
    }
    // Lowest precedence: each operand is a whole && chain. In "1 || 0 && 0" readAnd gives 1 for
    // the first operand and 0 for the second, so the result is 1.
    int readOr() {
        int value = readAnd();
        // The right operand is read before value is tested. The other way round, short-circuiting
        // would skip the read when value is already 1 and leave the operand's text unconsumed.
        while (take("||"))
            value = (readAnd() != 0 || value != 0) ? 1 : 0;
        return value;
    }
    int readAnd() {
        int value = readUnary();
        // The same order as in readOr: the operand must be read even when value is already 0, so
        // that pos moves past it.
        while (take("&&"))
            value = (readUnary() != 0 && value != 0) ? 1 : 0;
        return value;
    }
    // Calls itself for repeated signs: with A defined, "!!defined(A)" turns 1 into 0 and back into
    // 1.
    int readUnary() {
        if (take("!"))
            return readUnary() == 0 ? 1 : 0;
        return readPrimary();
    }
    // Reads a parenthesised expression, a defined test, a number or a plain name, and gives 0 or
    // 1. The results of take(")") are not used, so a missing closing parenthesis is tolerated.
    int readPrimary() {
        if (take("(")) {
            int value = readOr();
            take(")");
            return value;
        }
        std::string name = readName();
        if (name == "defined") {
            // Both spellings are accepted, "defined(A)" and "defined A"; a closing parenthesis is
            // looked for only after an opening one, so that it is not taken from an enclosing
            // group.
            bool parenthesised = take("(");
            std::string macro = readName();
            if (parenthesised)
                take(")");
            return defines.count(macro) > 0 ? 1 : 0;
        }
        // Numbers shrink to 0 or 1, which is enough because the reader has no comparisons: "2"
        // counts as 1.
        if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0])))
            return std::atoi(name.c_str()) != 0 ? 1 : 0;
        if (name.empty() && pos < text.size())
            pos++;  // a character the reader does not know: step over it
        return 0;
    }

    const std::string& text;
    const std::set<std::string>& defines;
    size_t pos = 0;
};

// One open #if: whether the text around it counts, whether the current branch does, whether one did.
struct OpenCondition {
    // Text counts only when outerActive and branchActive both hold. branchTaken stays true once a
    // branch has been chosen, which shuts out later #elif and #else branches.
    bool outerActive;
    bool branchActive;
    bool branchTaken;
};

// The line without its "//" comment, and its words (names and numbers) in order.
static std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::string code = line.substr(0, line.find("//"));
    std::string word;
    // The added space ends the last word, which would otherwise be lost when the line stops on a
    // letter or digit.
    for (char c : code + " ") {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            word += c;
        } else {
            if (!word.empty())
                words.push_back(word);
            word.clear();
            // The semicolon is kept as a word of its own because declaredName stops there.
            // "uniform vec3 tint; // main" becomes uniform, vec3, tint and ";".
            if (c == ';')
                words.push_back(";");
        }
    }
    return words;
}

// The line without a leading layout(..) qualifier.
static std::string withoutLayout(const std::string& line) {
    // "layout(location = 0) in vec3 place;" is cut to " in vec3 place;", so the qualifier is the
    // first word again. A layout with no closing parenthesis on its line gives "", and such a line
    // declares nothing.
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line.compare(first, 6, "layout") != 0)
        return line;
    size_t close = line.find(')', first);
    return close == std::string::npos ? "" : line.substr(close + 1);
}

// The name a declaration statement declares: the last word before its ";" (an array size is a number).
static std::string declaredName(const std::vector<std::string>& words) {
    // Later words overwrite earlier ones until the semicolon. For "uniform highp vec3 lights[4];"
    // the name passes through uniform, highp and vec3 to lights, and the 4 is passed over because
    // it starts with a digit.
    std::string name;
    for (const std::string& word : words) {
        if (word == ";")
            break;
        if (!std::isdigit(static_cast<unsigned char>(word[0])))
            name = word;
    }
    return name;
}

// The names one stage declares in the lines that count, in order.
struct Declarations {
    std::vector<std::string> uniforms;
    std::vector<std::string> inputs;
};

// Finds the uniforms of the counting lines of the source, and for a vertex stage its inputs.
static Declarations findDeclarations(const ShaderObject& shader) {
    // Goes through the source line by line with a stack of open conditions. Directives update the
    // stack or the set of defined names; other lines are searched for a declaration only while
    // active. One line gives at most one name.
    Declarations found;
    std::set<std::string> defines;
    std::vector<OpenCondition> conditions;
    std::istringstream lines(shader.source);
    std::string line;
    while (std::getline(lines, line)) {
        size_t first = line.find_first_not_of(" \t");
        // Looking at the innermost condition is enough, because its outerActive already holds the
        // result for all those around it.
        bool active = conditions.empty() || (conditions.back().outerActive && conditions.back().branchActive);
        if (first != std::string::npos && line[first] == '#') {
            // Taking the text after "#" allows spaces on either side of the sign, as in "  #
            // define A".
            std::string directive = line.substr(first + 1);
            std::vector<std::string> words = wordsOf(directive);
            std::string keyword = words.empty() ? "" : words[0];
            // What follows the keyword, for ConditionReader. A trailing "//" comment is still in
            // it, but the reader stops at the first text that is not an operator it expects. The
            // min keeps substr within the directive.
            std::string rest = directive.substr(std::min(directive.size(), directive.find(keyword) + keyword.size()));
            if (keyword == "define" && words.size() > 1 && active) {
                // Only the name is kept, not its value: conditions ask whether a macro is defined.
                defines.insert(words[1]);
            } else if (keyword == "undef" && words.size() > 1 && active) {
                defines.erase(words[1]);
            } else if (keyword == "if" || keyword == "ifdef" || keyword == "ifndef") {
                // For the two short forms, the "is defined" result is compared with "is this
                // ifdef": an undefined name under #ifndef gives false == false, so its branch
                // counts.
                bool value = keyword == "if" ? ConditionReader(rest, defines).read()
                                             : (words.size() > 1 && defines.count(words[1]) > 0) == (keyword == "ifdef");
                // Pushed in skipped text too, so that the matching #endif closes this condition
                // and not an outer one. The recorded active state keeps all its branches off
                // there.
                conditions.push_back({active, value, value});
            } else if (keyword == "elif" && !conditions.empty()) {
                OpenCondition& open = conditions.back();
                // Once a branch was taken the expression is not read at all. With A and B both
                // defined, "#if defined(A)" followed by "#elif defined(B)" keeps only the first
                // part.
                open.branchActive = !open.branchTaken && ConditionReader(rest, defines).read();
                open.branchTaken = open.branchTaken || open.branchActive;
            } else if (keyword == "else" && !conditions.empty()) {
                OpenCondition& open = conditions.back();
                open.branchActive = !open.branchTaken;
                open.branchTaken = true;
            } else if (keyword == "endif" && !conditions.empty()) {
                conditions.pop_back();
            }
            // A directive never declares anything, and it has to be handled before the active test
            // below: #else and #endif must be seen in skipped text too.
            continue;
        }
        if (!active)
            continue;
        std::vector<std::string> words = wordsOf(withoutLayout(line));
        // A declaration needs a qualifier, a type and a name. The opening line of a block,
        // "uniform Lights {", has only two words and is passed over here.
        if (words.size() < 3)
            continue;
        bool isUniform = words[0] == "uniform";
        // Inputs matter for the vertex stage only; "in" in a fragment shader names a value from
        // the stage before it and gets no attribute location.
        bool isInput = shader.kind == GL_VERTEX_SHADER && (words[0] == "in" || words[0] == "attribute");
        std::string name = declaredName(words);
        if (isUniform)
            found.uniforms.push_back(name);
        else if (isInput)
            found.inputs.push_back(name);
    }
    return found;
}

// Gives each name not in the map yet the next location.
static void addLocations(const std::vector<std::string>& names, std::map<std::string, GLint>* pLocations) {
    // Skipping names already present gives a uniform declared in both stages one shared location.
    // With the right side of the assignment evaluated first, as C++17 orders it, size() is read
    // before the entry exists: the first name gets 0, the second 1.
    for (const std::string& name : names)
        if (pLocations->count(name) == 0)
            (*pLocations)[name] = static_cast<GLint>(pLocations->size());
}

// Adds what the stage declares to the program. A run compiles the same few variants again and again,
// so each source is worked out once per process.
static void collectDeclarations(const ShaderObject& shader, ProgramObject* pProgram) {
    // Lives outside the driver state, so it survives loadNullGL. That is sound because the result
    // depends only on the kind and the text, and both are in the key; the kind is needed since the
    // same text gives inputs only as a vertex shader.
    static std::map<std::string, Declarations> knownSources;
    std::string key = std::to_string(shader.kind) + "\n" + shader.source;
    auto known = knownSources.find(key);
    if (known == knownSources.end())
        known = knownSources.emplace(key, findDeclarations(shader)).first;
    addLocations(known->second.uniforms, &pProgram->uniforms);
    addLocations(known->second.inputs, &pProgram->attributes);
}

// ---- the entry points ----

static const GLubyte* GLAD_API_PTR nullGetString(GLenum name) {
    // glad calls this while loading to learn the version, so these texts must be available before
    // anything else is set up.
    switch (name) {
    case GL_VERSION:
        return reinterpret_cast<const GLubyte*>(versionText);
    case GL_VENDOR:
        return reinterpret_cast<const GLubyte*>("Kestrova");
    case GL_RENDERER:
        return reinterpret_cast<const GLubyte*>("NullGL");
    case GL_SHADING_LANGUAGE_VERSION:
        return reinterpret_cast<const GLubyte*>("OpenGL ES GLSL ES 3.20");
    case GL_EXTENSIONS:
        return reinterpret_cast<const GLubyte*>(extensionName);
    default:
        raiseError(GL_INVALID_ENUM, "glGetString of an unknown name");
        return nullptr;
    }
}

static const GLubyte* GLAD_API_PTR nullGetStringi(GLenum name, GLuint index) {
    if (name == GL_EXTENSIONS && index == 0)
        return reinterpret_cast<const GLubyte*>(extensionName);
    raiseError(GL_INVALID_VALUE, "glGetStringi past the extensions");
    return nullptr;
}

static void GLAD_API_PTR nullGetIntegerv(GLenum name, GLint* data) {
    // The binding queries answer from the driver state, so code that saves a binding and restores
    // it later gets the real value. Names not listed give 0 without an error.
    switch (name) {
    case GL_NUM_EXTENSIONS:
        *data = 1;
        break;
    case GL_FRAMEBUFFER_BINDING:
        *data = static_cast<GLint>(state.framebuffer);
        break;
    case GL_TEXTURE_BINDING_2D:
        *data = static_cast<GLint>(state.texture2D);
        break;
    case GL_ARRAY_BUFFER_BINDING:
        *data = static_cast<GLint>(state.arrayBuffer);
        break;
    case GL_CURRENT_PROGRAM:
        *data = static_cast<GLint>(state.program);
        break;
    case GL_VERTEX_ARRAY_BINDING:
        *data = static_cast<GLint>(state.vertexArray);
        break;
    case GL_MAX_TEXTURE_SIZE:
        *data = 8192;
        break;
    // Writes four values, so the caller's array must hold four. The size is fixed at 640 by 480
    // because nullViewport keeps nothing.
    case GL_VIEWPORT:
        data[0] = 0;
        data[1] = 0;
        data[2] = 640;
        data[3] = 480;
        break;
    default:
        *data = 0;
    }
}

// Reading clears the pending error, so a second call in a row gives GL_NO_ERROR; errorsN and
// lastError are untouched.
static GLenum GLAD_API_PTR nullGetError() {
    GLenum error = state.pendingError;
    state.pendingError = GL_NO_ERROR;
    return error;
}

// glGen.. of one kind of object.
template <ObjectKind NullGLstate::*kind>
static void GLAD_API_PTR nullGenNames(GLsizei n, GLuint* names) {
    // The kind is a template argument because glad stores plain function pointers, which cannot
    // carry data: each kind gets a function of its own.
    generateNames(&(state.*kind), n, names, "glGen..");
}

// glDelete.. and glBind.. of a kind that has one binding and nothing else to keep (framebuffers, renderbuffers).
template <ObjectKind NullGLstate::*kind, GLuint NullGLstate::*binding>
static void GLAD_API_PTR nullDeleteBoundNames(GLsizei n, const GLuint* names) {
    deleteBoundNames(&(state.*kind), n, names, &(state.*binding));
}

// The target is ignored, so the draw and read framebuffer targets share one binding here.
template <ObjectKind NullGLstate::*kind, GLuint NullGLstate::*binding>
static void GLAD_API_PTR nullBindName(GLenum, GLuint name) {
    bindName(state.*kind, name, &(state.*binding), "glBind..");
}

// State switches and fixed-function settings: nothing to keep.
static void GLAD_API_PTR nullEnum(GLenum) {}
static void GLAD_API_PTR nullBlendFunc(GLenum, GLenum) {}
static void GLAD_API_PTR nullDepthMask(GLboolean) {}
static void GLAD_API_PTR nullLineWidth(GLfloat width) {
    // Written as a negation so that NaN, for which every comparison is false, is refused along
    // with 0 and negative widths.
    if (!(width > 0))
        raiseError(GL_INVALID_VALUE, "glLineWidth of no width");
}
static void GLAD_API_PTR nullClear(GLbitfield) {}
static void GLAD_API_PTR nullClearColor(GLfloat, GLfloat, GLfloat, GLfloat) {}
static void GLAD_API_PTR nullViewport(GLint, GLint, GLsizei width, GLsizei height) {
    if (width < 0 || height < 0)
        raiseError(GL_INVALID_VALUE, "glViewport of a negative size");
}

static void GLAD_API_PTR nullDeleteBuffers(GLsizei n, const GLuint* names) {
    // Also clears the buffer from each vertex array using it for indices. Attributes keep the
    // deleted name; as names are not reused and its data is gone, a later draw finds it empty and
    // can feed no vertices.
    for (GLuint name : deleteBoundNames(&state.buffers, n, names, &state.arrayBuffer)) {
        state.bufferData.erase(name);
        for (auto& entry : state.vertexArrayState)
            if (entry.second.elementBuffer == name)
                entry.second.elementBuffer = 0;
    }
}

static void GLAD_API_PTR nullBindBuffer(GLenum target, GLuint name) {
    if (!canBind(state.buffers, name, "glBindBuffer"))
        return;
    // An array buffer is bound for the driver as a whole, an element buffer for the current vertex
    // array. The vertex array must therefore be bound before its element buffer.
    if (target == GL_ARRAY_BUFFER)
        state.arrayBuffer = name;
    else if (target == GL_ELEMENT_ARRAY_BUFFER)
        state.vertexArrayState[state.vertexArray].elementBuffer = name;
    else
        raiseError(GL_INVALID_ENUM, "glBindBuffer of an unknown target");
}

static void GLAD_API_PTR nullBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum) {
    // Finds the buffer the target refers to; 0 covers both an unbound target and an unknown one,
    // and is refused just below. Buffer 0 therefore never holds data.
    GLuint name = target == GL_ARRAY_BUFFER ? state.arrayBuffer
                  : target == GL_ELEMENT_ARRAY_BUFFER ? state.vertexArrayState[state.vertexArray].elementBuffer
                                                      : 0;
    if (name == 0 || size < 0) {
        raiseError(name == 0 ? GL_INVALID_OPERATION : GL_INVALID_VALUE, "glBufferData with no buffer or a negative size");
        return;
    }
    // The size is cast only after the negative check, since a negative value would become a huge
    // size_t. A size of 0 is accepted and empties the buffer.
    storeBytes(&state.bufferData[name], data, static_cast<size_t>(size));
}

static void GLAD_API_PTR nullDeleteVertexArrays(GLsizei n, const GLuint* names) {
    // Vertex array 0 keeps its state, because 0 is never among the deleted names. Deleting the
    // bound array makes array 0 current.
    for (GLuint name : deleteBoundNames(&state.vertexArrays, n, names, &state.vertexArray))
        state.vertexArrayState.erase(name);
}

static void GLAD_API_PTR nullBindVertexArray(GLuint name) {
    bindName(state.vertexArrays, name, &state.vertexArray, "glBindVertexArray");
}

static void GLAD_API_PTR nullEnableVertexAttribArray(GLuint index) {
    // Creates the slot if it is new. An attribute enabled but never given a pointer refers to
    // buffer 0, which is empty, so any draw of one or more vertices from it is reported.
    state.vertexArrayState[state.vertexArray].attribs[index].enabled = true;
}

static void GLAD_API_PTR nullVertexAttribPointer(GLuint index, GLint size, GLenum, GLboolean, GLsizei stride,
                                                 const void* pointer) {
    if (size < 1 || size > 4 || stride < 0) {
        raiseError(GL_INVALID_VALUE, "glVertexAttribPointer of a bad size or stride");
        return;
    }
    // A null pointer with no array buffer is let through, and the slot then records buffer 0.
    if (state.arrayBuffer == 0 && pointer != nullptr) {
        raiseError(GL_INVALID_OPERATION, "glVertexAttribPointer with no array buffer");
        return;
    }
    VertexAttrib& attrib = state.vertexArrayState[state.vertexArray].attribs[index];
    attrib.buffer = state.arrayBuffer;
    attrib.componentsN = size;
    attrib.stride = stride;
    // With an array buffer bound, GL passes a byte offset in the pointer argument; it is never
    // dereferenced.
    attrib.offset = reinterpret_cast<intptr_t>(pointer);
}

// How many vertices (perInstance false) or instances the enabled attributes of the bound vertex array of that
// kind can feed (all are 4-byte values).
static long long drawableValuesN(bool perInstance) {
    // The attribute with the fewest values sets the limit, since a draw reads from all the enabled
    // ones. -1 stands for "no limit yet".
    long long fewest = -1;
    for (const auto& entry : state.vertexArrayState[state.vertexArray].attribs) {
        const VertexAttrib& attrib = entry.second;
        // A divisor other than 0 marks a per-instance attribute, so each call measures one of the
        // two kinds.
        if (!attrib.enabled || (attrib.divisor != 0) != perInstance)
            continue;
        long long bufferSize = static_cast<long long>(state.bufferData[attrib.buffer].size());
        long long vertexSize = attrib.componentsN * 4;
        long long stride = attrib.stride != 0 ? attrib.stride : vertexSize;
        long long verticesN = 0;
        // The last value needs only its own bytes, not a whole stride. With 96 bytes, offset 12,
        // three components and stride 32: (96 - 12 - 12) / 32 + 1 = 3. Without the test, a buffer
        // too short for one value could still be counted as holding one.
        if (bufferSize >= attrib.offset + vertexSize)
            verticesN = (bufferSize - attrib.offset - vertexSize) / stride + 1;
        // Each value serves divisor instances: 3 values with a divisor of 2 feed 6.
        if (perInstance)
            verticesN *= attrib.divisor;
        if (fewest < 0 || verticesN < fewest)
            fewest = verticesN;
    }
    return fewest;  // -1: no attribute enabled, nothing is read
}

static long long drawableVerticesN() {
    return drawableValuesN(false);
}

// Checked first by each draw call, which returns at once on false, so a draw with no program
// raises one error and not a second about its buffers.
static bool canDraw(const char* callName) {
    if (state.program == 0) {
        raiseError(GL_INVALID_OPERATION, std::string(callName) + " with no program");
        return false;
    }
    return true;
}

static void GLAD_API_PTR nullDrawArrays(GLenum, GLint first, GLsizei count) {
    if (!canDraw("glDrawArrays"))
        return;
    long long verticesN = drawableVerticesN();
    // With 4 vertices available, first 2 and count 3 reach to 5 and are refused. The cast makes
    // the sum 64-bit, so two large ints cannot overflow it.
    if (first < 0 || count < 0 || (verticesN >= 0 && static_cast<long long>(first) + count > verticesN))
        raiseError(GL_INVALID_OPERATION, "glDrawArrays past the end of its vertex buffers");
}

static void GLAD_API_PTR nullDrawArraysInstanced(GLenum, GLint first, GLsizei count, GLsizei instancesN) {
    if (!canDraw("glDrawArraysInstanced"))
        return;
    long long verticesN = drawableVerticesN();
    // Measured apart from the vertices: count is held against the per-vertex attributes and
    // instancesN against the per-instance ones, and either limit may be missing (-1).
    long long feedsInstancesN = drawableValuesN(true);
    if (first < 0 || count < 0 || instancesN < 0 ||
        (verticesN >= 0 && static_cast<long long>(first) + count > verticesN) ||
        (feedsInstancesN >= 0 && instancesN > feedsInstancesN))
        raiseError(GL_INVALID_OPERATION, "glDrawArraysInstanced past the end of its vertex buffers");
}

static void GLAD_API_PTR nullVertexAttribDivisor(GLuint index, GLuint divisor) {
    state.vertexArrayState[state.vertexArray].attribs[index].divisor = divisor;
}

// Reads the index values of a draw from the bound element buffer. false when they are not all in it.
static bool readIndices(GLsizei count, GLenum type, const void* offset, std::vector<unsigned int>* pIndices) {
    // Any type other than the two wider ones is read as single bytes.
    size_t indexSize = type == GL_UNSIGNED_INT ? 4 : type == GL_UNSIGNED_SHORT ? 2 : 1;
    const std::vector<unsigned char>& data = state.bufferData[state.vertexArrayState[state.vertexArray].elementBuffer];
    size_t start = static_cast<size_t>(reinterpret_cast<uintptr_t>(offset));
    // Tests the whole range before reading, so on false nothing has been appended. count must not
    // be negative here, since the cast would make it huge; nullDrawElements checks that first.
    if (start + indexSize * static_cast<size_t>(count) > data.size())
        return false;
    for (GLsizei i = 0; i < count; i++) {
        // Starts at 0 so that the bytes memcpy does not fill stay zero. On a little-endian machine
        // the two bytes 2 and 1 give 2 + 256 = 258. memcpy also copes with an offset that is not
        // aligned.
        unsigned int index = 0;
        std::memcpy(&index, data.data() + start + indexSize * static_cast<size_t>(i), indexSize);
        pIndices->push_back(index);
    }
    return true;
}

static void GLAD_API_PTR nullDrawElements(GLenum, GLsizei count, GLenum type, const void* offset) {
    if (!canDraw("glDrawElements"))
        return;
    if (count < 0 || state.vertexArrayState[state.vertexArray].elementBuffer == 0) {
        raiseError(GL_INVALID_OPERATION, "glDrawElements with no element buffer or a negative count");
        return;
    }
    std::vector<unsigned int> indices;
    if (!readIndices(count, type, offset, &indices)) {
        raiseError(GL_INVALID_OPERATION, "glDrawElements past the end of its element buffer");
        return;
    }
    // Each index must be below the number of vertices: with 4 vertices, 3 passes and 4 is an
    // error. The first bad one ends the check, so a draw raises at most one error.
    long long verticesN = drawableVerticesN();
    for (unsigned int index : indices) {
        if (verticesN >= 0 && index >= verticesN) {
            raiseError(GL_INVALID_OPERATION, "glDrawElements of an index past the end of its vertex buffers");
            return;
        }
    }
}

static void GLAD_API_PTR nullDeleteTextures(GLsizei n, const GLuint* names) {
    for (GLuint name : deleteBoundNames(&state.textures, n, names, &state.texture2D))
        state.texturePixels.erase(name);
}

static void GLAD_API_PTR nullBindTexture(GLenum, GLuint name) {
    bindName(state.textures, name, &state.texture2D, "glBindTexture");
}

// The unit is checked but not kept: there is one texture2D binding whichever unit is active.
static void GLAD_API_PTR nullActiveTexture(GLenum unit) {
    if (unit < GL_TEXTURE0 || unit > GL_TEXTURE31)
        raiseError(GL_INVALID_ENUM, "glActiveTexture of an unknown unit");
}

static void GLAD_API_PTR nullTexParameteri(GLenum, GLenum, GLint) {}

// Bytes a pixel of the format takes; the engine uploads 8-bit RGBA only.
static size_t pixelSize(GLenum format, GLenum type) {
    // Types other than unsigned bytes count as 4 bytes a component: an RGBA pixel takes 4 bytes as
    // unsigned bytes and 16 as floats.
    size_t components = format == GL_RGBA ? 4 : format == GL_RGB ? 3 : format == GL_RG ? 2 : 1;
    return type == GL_UNSIGNED_BYTE ? components : components * 4;
}

static void GLAD_API_PTR nullTexImage2D(GLenum, GLint, GLint, GLsizei width, GLsizei height, GLint, GLenum format,
                                        GLenum type, const void* pixels) {
    if (width < 0 || height < 0 || state.texture2D == 0) {
        raiseError(GL_INVALID_VALUE, "glTexImage2D of a negative size or with no texture");
        return;
    }
    // A 2 by 3 RGBA image of bytes takes 2 * 3 * 4 = 24 bytes, and storeBytes reads that many from
    // the caller. Casting each side first keeps the product from being worked out in int.
    size_t bytesN = static_cast<size_t>(width) * static_cast<size_t>(height) * pixelSize(format, type);
    storeBytes(&state.texturePixels[state.texture2D], pixels, bytesN);
}

static void GLAD_API_PTR nullTexStorage2D(GLenum, GLsizei levels, GLenum, GLsizei width, GLsizei height) {
    // Sizes must be at least 1 here, while nullTexImage2D accepts 0. No pixels are stored, as this
    // call brings none.
    if (levels < 1 || width < 1 || height < 1 || state.texture2D == 0)
        raiseError(GL_INVALID_VALUE, "glTexStorage2D of no size or with no texture");
}

static void GLAD_API_PTR nullGenerateMipmap(GLenum) {
    if (state.texture2D == 0)
        raiseError(GL_INVALID_OPERATION, "glGenerateMipmap with no texture");
}

static void GLAD_API_PTR nullFramebufferTexture2D(GLenum, GLenum, GLenum, GLuint texture, GLint) {
    if (state.framebuffer == 0)
        raiseError(GL_INVALID_OPERATION, "glFramebufferTexture2D on the window's framebuffer");
    else if (texture != 0 && state.textures.live.count(texture) == 0)
        raiseError(GL_INVALID_OPERATION, "glFramebufferTexture2D of a texture not made");
}

static void GLAD_API_PTR nullFramebufferRenderbuffer(GLenum, GLenum, GLenum, GLuint renderbuffer) {
    if (state.framebuffer == 0)
        raiseError(GL_INVALID_OPERATION, "glFramebufferRenderbuffer on the window's framebuffer");
    else if (renderbuffer != 0 && state.renderbuffers.live.count(renderbuffer) == 0)
        raiseError(GL_INVALID_OPERATION, "glFramebufferRenderbuffer of a renderbuffer not made");
}

static GLenum GLAD_API_PTR nullCheckFramebufferStatus(GLenum) {
    // Always complete, whatever is attached, so code that checks its framebuffers goes on as if
    // each were usable.
    return GL_FRAMEBUFFER_COMPLETE;
}

static void GLAD_API_PTR nullRenderbufferStorage(GLenum, GLenum, GLsizei width, GLsizei height) {
    if (state.renderbuffer == 0 || width < 0 || height < 0)
        raiseError(GL_INVALID_OPERATION, "glRenderbufferStorage with no renderbuffer or a negative size");
}

// Shaders and programs share one name space in GL.
static GLuint GLAD_API_PTR nullCreateShader(GLenum kind) {
    if (kind != GL_VERTEX_SHADER && kind != GL_FRAGMENT_SHADER) {
        raiseError(GL_INVALID_ENUM, "glCreateShader of an unknown kind");
        return 0;
    }
    GLuint name = 0;
    // Names come from the set shared with programs, so a shader and a program never have the same
    // number, and passing one for the other fails in findShader or findProgram.
    generateNames(&state.shaderNames, 1, &name, "glCreateShader");
    state.shaderObjects[name].kind = kind;
    return name;
}

static GLuint GLAD_API_PTR nullCreateProgram() {
    GLuint name = 0;
    generateNames(&state.shaderNames, 1, &name, "glCreateProgram");
    // The bare operator[] is what makes the program: it inserts an empty object, without which
    // findProgram would not know the name.
    state.programObjects[name];
    return name;
}

// Returns null after raising the error in the caller's name, so callers only have to stop. The
// pointer refers into the map and holds until that shader is erased; adding others does not move
// it.
static ShaderObject* findShader(GLuint name, const char* callName) {
    auto found = state.shaderObjects.find(name);
    if (found != state.shaderObjects.end())
        return &found->second;
    raiseError(GL_INVALID_VALUE, std::string(callName) + " of a shader not made");
    return nullptr;
}

static ProgramObject* findProgram(GLuint name, const char* callName) {
    auto found = state.programObjects.find(name);
    if (found != state.programObjects.end())
        return &found->second;
    raiseError(GL_INVALID_VALUE, std::string(callName) + " of a program not made");
    return nullptr;
}

static void GLAD_API_PTR nullShaderSource(GLuint name, GLsizei count, const GLchar* const* strings, const GLint* lengths) {
    ShaderObject* pShader = findShader(name, "glShaderSource");
    if (pShader == nullptr)
        return;
    // New source replaces the old instead of adding to it. The pieces are then joined in order: a
    // given length is used as it is, while no lengths or a negative one means the piece ends at
    // its zero character.
    pShader->source.clear();
    for (GLsizei i = 0; i < count; i++) {
        if (lengths != nullptr && lengths[i] >= 0)
            pShader->source.append(strings[i], static_cast<size_t>(lengths[i]));
        else
            pShader->source.append(strings[i]);
    }
}

static void GLAD_API_PTR nullCompileShader(GLuint name) {
    // Only checks that the shader exists; its text is examined at link time.
    findShader(name, "glCompileShader");
}

static void GLAD_API_PTR nullDeleteShader(GLuint name) {
    // The shader goes at once, even while attached, so its source is out of reach of a later link.
    // Programs already linked keep the locations they have.
    if (name != 0 && state.shaderObjects.erase(name) > 0)
        state.shaderNames.live.erase(name);
}

static void GLAD_API_PTR nullAttachShader(GLuint program, GLuint shader) {
    ProgramObject* pProgram = findProgram(program, "glAttachShader");
    // The shader is looked up only if the program was found, so one call raises at most one error.
    if (pProgram != nullptr && findShader(shader, "glAttachShader") != nullptr)
        pProgram->attached.push_back(shader);
}

static void GLAD_API_PTR nullDetachShader(GLuint program, GLuint shader) {
    ProgramObject* pProgram = findProgram(program, "glDetachShader");
    // The shader is not looked up, so a name already deleted can still be taken off the list; one
    // that is not attached changes nothing.
    if (pProgram != nullptr)
        pProgram->attached.erase(std::remove(pProgram->attached.begin(), pProgram->attached.end(), shader),
                                 pProgram->attached.end());
}

static void GLAD_API_PTR nullLinkProgram(GLuint name) {
    ProgramObject* pProgram = findProgram(name, "glLinkProgram");
    if (pProgram == nullptr)
        return;
    // Cleared so that linking again numbers locations from the start and drops names the shaders
    // no longer declare. Numbers follow the order of attaching, then the order of the lines.
    pProgram->uniforms.clear();
    pProgram->attributes.clear();
    for (GLuint shaderName : pProgram->attached)
        if (state.shaderObjects.count(shaderName) > 0)
            collectDeclarations(state.shaderObjects[shaderName], pProgram);
    pProgram->linked = true;
}

static void GLAD_API_PTR nullDeleteProgram(GLuint name) {
    if (name != 0 && state.programObjects.erase(name) > 0) {
        state.shaderNames.live.erase(name);
        // A program in use is released at once, so later draws fail in canDraw until another is
        // chosen.
        if (state.program == name)
            state.program = 0;
    }
}

static void GLAD_API_PTR nullUseProgram(GLuint name) {
    // 0 is accepted without a lookup and means no program; an unknown name leaves the current one
    // in use.
    if (name == 0 || findProgram(name, "glUseProgram") != nullptr)
        state.program = name;
}

static void GLAD_API_PTR nullGetShaderiv(GLuint name, GLenum what, GLint* value) {
    ShaderObject* pShader = findShader(name, "glGetShaderiv");
    if (pShader == nullptr)
        return;
    *value = what == GL_COMPILE_STATUS ? GL_TRUE : what == GL_SHADER_TYPE ? static_cast<GLint>(pShader->kind) : 0;
}

static void GLAD_API_PTR nullGetProgramiv(GLuint name, GLenum what, GLint* value) {
    // The link status is false until nullLinkProgram has run on the program. Other queries give 0,
    // and for an unknown program the value is left unwritten.
    ProgramObject* pProgram = findProgram(name, "glGetProgramiv");
    if (pProgram == nullptr)
        return;
    *value = what == GL_LINK_STATUS ? (pProgram->linked ? GL_TRUE : GL_FALSE) : 0;
}

// The logs are always empty: every compile and link succeeds.
static void emptyLog(GLsizei bufSize, GLsizei* length, GLchar* infoLog) {
    // Both outputs are optional. With room for at least one character the log becomes an empty
    // string, so a caller that prints it finds its end.
    if (length != nullptr)
        *length = 0;
    if (bufSize > 0 && infoLog != nullptr)
        infoLog[0] = 0;
}

static void GLAD_API_PTR nullGetShaderInfoLog(GLuint name, GLsizei bufSize, GLsizei* length, GLchar* infoLog) {
    findShader(name, "glGetShaderInfoLog");
    emptyLog(bufSize, length, infoLog);
}

static void GLAD_API_PTR nullGetProgramInfoLog(GLuint name, GLsizei bufSize, GLsizei* length, GLchar* infoLog) {
    findProgram(name, "glGetProgramInfoLog");
    emptyLog(bufSize, length, infoLog);
}

static GLint locationIn(const std::map<std::string, GLint>& names, const GLchar* name) {
    // The name must match exactly. -1 for an unknown one is what canSetUniform later ignores, so
    // setting a uniform that the active variant leaves out raises no error.
    auto found = names.find(name);
    return found == names.end() ? -1 : found->second;
}

static GLint GLAD_API_PTR nullGetUniformLocation(GLuint program, const GLchar* name) {
    ProgramObject* pProgram = findProgram(program, "glGetUniformLocation");
    return pProgram == nullptr ? -1 : locationIn(pProgram->uniforms, name);
}

static GLint GLAD_API_PTR nullGetAttribLocation(GLuint program, const GLchar* name) {
    ProgramObject* pProgram = findProgram(program, "glGetAttribLocation");
    return pProgram == nullptr ? -1 : locationIn(pProgram->attributes, name);
}

// Uniforms: location -1 is ignored, as GL does; the values are read to their last element.
static bool canSetUniform(GLint location, GLsizei count) {
    // Tested before the program, so location -1 is silent even with no program in use. The
    // location is not checked against the program's own.
    if (location == -1)
        return false;
    if (state.program == 0 || count < 0) {
        raiseError(GL_INVALID_OPERATION, "glUniform with no program or a negative count");
        return false;
    }
    return true;
}

static void GLAD_API_PTR nullUniform1i(GLint location, GLint) {
    canSetUniform(location, 1);
}
static void GLAD_API_PTR nullUniform1f(GLint location, GLfloat) {
    canSetUniform(location, 1);
}
static void GLAD_API_PTR nullUniform2fv(GLint location, GLsizei count, const GLfloat* values) {
    if (canSetUniform(location, count))
        readFloats(values, 2 * static_cast<size_t>(count));
}
static void GLAD_API_PTR nullUniform3fv(GLint location, GLsizei count, const GLfloat* values) {
    if (canSetUniform(location, count))
        readFloats(values, 3 * static_cast<size_t>(count));
}
static void GLAD_API_PTR nullUniform4fv(GLint location, GLsizei count, const GLfloat* values) {
    if (canSetUniform(location, count))
        readFloats(values, 4 * static_cast<size_t>(count));
}
static void GLAD_API_PTR nullUniformMatrix3fv(GLint location, GLsizei count, GLboolean, const GLfloat* values) {
    // count is in matrices, nine floats each. In the 4 by 4 version below, a count of 3 reads 48
    // floats.
    if (canSetUniform(location, count))
        readFloats(values, 9 * static_cast<size_t>(count));
}
static void GLAD_API_PTR nullUniformMatrix4fv(GLint location, GLsizei count, GLboolean, const GLfloat* values) {
    if (canSetUniform(location, count))
        readFloats(values, 16 * static_cast<size_t>(count));
}

static void GLAD_API_PTR nullFinish() {}

// ---- the lookup glad loads through ----

struct EntryPoint {
    // Pairs the name glad asks for with the function, cast to the one pointer type the table can
    // hold. glad calls it through the real GL signature, so each function's parameters must match
    // that.
    const char* name;
    GLADapiproc proc;
};

// The cast hides a wrong signature from the compiler, so a new entry has to be checked against the
// GL declaration by hand.
#define NULLGL_ENTRY(glName, function) {glName, reinterpret_cast<GLADapiproc>(&function)}

// Every entry point the engine calls; glad leaves the others null. Entries of two template arguments are
// written out: a macro argument cannot hold their comma.
static const EntryPoint entryPoints[] = {
    NULLGL_ENTRY("glActiveTexture", nullActiveTexture),
    NULLGL_ENTRY("glAttachShader", nullAttachShader),
    NULLGL_ENTRY("glBindBuffer", nullBindBuffer),
    {"glBindFramebuffer",
     reinterpret_cast<GLADapiproc>(&nullBindName<&NullGLstate::framebuffers, &NullGLstate::framebuffer>)},
    {"glBindRenderbuffer",
     reinterpret_cast<GLADapiproc>(&nullBindName<&NullGLstate::renderbuffers, &NullGLstate::renderbuffer>)},
    NULLGL_ENTRY("glBindTexture", nullBindTexture),
    NULLGL_ENTRY("glBindVertexArray", nullBindVertexArray),
    NULLGL_ENTRY("glBlendFunc", nullBlendFunc),
    NULLGL_ENTRY("glBufferData", nullBufferData),
    NULLGL_ENTRY("glCheckFramebufferStatus", nullCheckFramebufferStatus),
    NULLGL_ENTRY("glClear", nullClear),
    NULLGL_ENTRY("glClearColor", nullClearColor),
    NULLGL_ENTRY("glCompileShader", nullCompileShader),
    NULLGL_ENTRY("glCreateProgram", nullCreateProgram),
    NULLGL_ENTRY("glCreateShader", nullCreateShader),
    NULLGL_ENTRY("glCullFace", nullEnum),
    NULLGL_ENTRY("glDeleteBuffers", nullDeleteBuffers),
    {"glDeleteFramebuffers",
     reinterpret_cast<GLADapiproc>(&nullDeleteBoundNames<&NullGLstate::framebuffers, &NullGLstate::framebuffer>)},
    NULLGL_ENTRY("glDeleteProgram", nullDeleteProgram),
    {"glDeleteRenderbuffers",
     reinterpret_cast<GLADapiproc>(&nullDeleteBoundNames<&NullGLstate::renderbuffers, &NullGLstate::renderbuffer>)},
    NULLGL_ENTRY("glDeleteShader", nullDeleteShader),
    NULLGL_ENTRY("glDeleteTextures", nullDeleteTextures),
    NULLGL_ENTRY("glDeleteVertexArrays", nullDeleteVertexArrays),
    NULLGL_ENTRY("glDepthFunc", nullEnum),
    NULLGL_ENTRY("glDepthMask", nullDepthMask),
    NULLGL_ENTRY("glDetachShader", nullDetachShader),
    NULLGL_ENTRY("glDisable", nullEnum),
    NULLGL_ENTRY("glDrawArrays", nullDrawArrays),
    NULLGL_ENTRY("glDrawArraysInstanced", nullDrawArraysInstanced),
    NULLGL_ENTRY("glDrawElements", nullDrawElements),
    NULLGL_ENTRY("glEnable", nullEnum),
    NULLGL_ENTRY("glEnableVertexAttribArray", nullEnableVertexAttribArray),
    NULLGL_ENTRY("glFinish", nullFinish),
    NULLGL_ENTRY("glFlush", nullFinish),
    NULLGL_ENTRY("glFramebufferRenderbuffer", nullFramebufferRenderbuffer),
    NULLGL_ENTRY("glFramebufferTexture2D", nullFramebufferTexture2D),
    NULLGL_ENTRY("glFrontFace", nullEnum),
    NULLGL_ENTRY("glGenBuffers", nullGenNames<&NullGLstate::buffers>),
    NULLGL_ENTRY("glGenFramebuffers", nullGenNames<&NullGLstate::framebuffers>),
    NULLGL_ENTRY("glGenRenderbuffers", nullGenNames<&NullGLstate::renderbuffers>),
    NULLGL_ENTRY("glGenTextures", nullGenNames<&NullGLstate::textures>),
    NULLGL_ENTRY("glGenVertexArrays", nullGenNames<&NullGLstate::vertexArrays>),
    NULLGL_ENTRY("glGenerateMipmap", nullGenerateMipmap),
    NULLGL_ENTRY("glGetAttribLocation", nullGetAttribLocation),
    NULLGL_ENTRY("glGetError", nullGetError),
    NULLGL_ENTRY("glGetIntegerv", nullGetIntegerv),
    NULLGL_ENTRY("glGetProgramInfoLog", nullGetProgramInfoLog),
    NULLGL_ENTRY("glGetProgramiv", nullGetProgramiv),
    NULLGL_ENTRY("glGetShaderInfoLog", nullGetShaderInfoLog),
    NULLGL_ENTRY("glGetShaderiv", nullGetShaderiv),
    NULLGL_ENTRY("glGetString", nullGetString),
    NULLGL_ENTRY("glGetStringi", nullGetStringi),
    NULLGL_ENTRY("glGetUniformLocation", nullGetUniformLocation),
    NULLGL_ENTRY("glLineWidth", nullLineWidth),
    NULLGL_ENTRY("glLinkProgram", nullLinkProgram),
    NULLGL_ENTRY("glRenderbufferStorage", nullRenderbufferStorage),
    NULLGL_ENTRY("glShaderSource", nullShaderSource),
    NULLGL_ENTRY("glTexImage2D", nullTexImage2D),
    NULLGL_ENTRY("glTexParameteri", nullTexParameteri),
    NULLGL_ENTRY("glTexStorage2D", nullTexStorage2D),
    NULLGL_ENTRY("glUniform1f", nullUniform1f),
    NULLGL_ENTRY("glUniform1i", nullUniform1i),
    NULLGL_ENTRY("glUniform2fv", nullUniform2fv),
    NULLGL_ENTRY("glUniform3fv", nullUniform3fv),
    NULLGL_ENTRY("glUniform4fv", nullUniform4fv),
    NULLGL_ENTRY("glUniformMatrix3fv", nullUniformMatrix3fv),
    NULLGL_ENTRY("glUniformMatrix4fv", nullUniformMatrix4fv),
    NULLGL_ENTRY("glUseProgram", nullUseProgram),
    NULLGL_ENTRY("glVertexAttribDivisor", nullVertexAttribDivisor),
    NULLGL_ENTRY("glVertexAttribPointer", nullVertexAttribPointer),
    NULLGL_ENTRY("glViewport", nullViewport),
};

// Called by glad for each entry point it wants. Null for a name not in the table leaves that GL
// function null, so a newly used GL call needs an entry above.
static GLADapiproc findEntryPoint(const char* name) {
    for (const EntryPoint& entry : entryPoints)
        if (std::strcmp(entry.name, name) == 0)
            return entry.proc;
    return nullptr;
}

int loadNullGL() {
    // Must come before glad, which calls the driver's entry points while loading. It also starts a
    // fresh run: names begin at 1 again and the error count returns to 0.
    state = NullGLstate();
    return gladLoadGLES2(findEntryPoint) != 0 ? 1 : -1;
}

NullGLobjects nullGLliveObjects() {
    NullGLobjects objects;
    objects.buffers = static_cast<int>(state.buffers.live.size());
    objects.textures = static_cast<int>(state.textures.live.size());
    objects.vertexArrays = static_cast<int>(state.vertexArrays.live.size());
    objects.framebuffers = static_cast<int>(state.framebuffers.live.size());
    objects.renderbuffers = static_cast<int>(state.renderbuffers.live.size());
    // Shaders and programs are counted from their own maps, since shaderNames.live mixes the two.
    objects.shaders = static_cast<int>(state.shaderObjects.size());
    objects.programs = static_cast<int>(state.programObjects.size());
    return objects;
}

int nullGLerrorsN() {
    // Counts all errors since loadNullGL, including those glGetError has already handed out.
    return state.errorsN;
}

std::string nullGLlastError() {
    // The latest error's text, "" if there was none since loadNullGL; reading it does not clear
    // it.
    return state.lastError;
}
