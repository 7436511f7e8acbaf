// The pattern functions of the string library, as the Lua 5.1 library has
// them, with two guards a theme script needs: the matcher looks at the
// script's time limit while it backtracks (the count hook does not fire
// inside a C function), and it refuses patterns nested deeper than
// MaxMatchDepth instead of running off the C stack. string.rep refuses a
// result larger than the state's memory cap before building it.
//
// Written in the library's own style on purpose: these functions raise Lua
// errors (longjmp) from deep inside, so no C++ object with a destructor may
// be alive in them.
#include "scene/lua/LuaSandbox.h"

#include <cctype>
#include <cstring>

namespace vt::lua {

namespace {

constexpr int MaxMatchDepth = 200;
constexpr unsigned long StepsBetweenClockLooks = 1ul << 14;

constexpr char L_ESC = '%';
const char *const SPECIALS = "^$*+?.([%-";
constexpr ptrdiff_t CAP_UNFINISHED = -1;
constexpr ptrdiff_t CAP_POSITION = -2;

inline int uchar(char c)
{
    return static_cast<unsigned char>(c);
}

struct MatchState {
    const char *src_init;
    const char *src_end;
    lua_State *L;
    int level;
    int depth;
    unsigned long steps;
    struct {
        const char *init;
        ptrdiff_t len;
    } capture[LUA_MAXCAPTURES];
};

void initState(MatchState *ms, lua_State *L, const char *s, size_t len)
{
    ms->L = L;
    ms->src_init = s;
    ms->src_end = s + len;
    ms->level = 0;
    ms->depth = 0;
    ms->steps = 0;
}

// One more step of work: now and then a look at the time limit.
void step(MatchState *ms, unsigned long n = 1)
{
    const unsigned long before = ms->steps;
    ms->steps += n;
    if (before / StepsBetweenClockLooks != ms->steps / StepsBetweenClockLooks && ScriptStopped(ms->L))
        RaiseStop(ms->L);
}

int check_capture(MatchState *ms, int l)
{
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].len == CAP_UNFINISHED)
        return luaL_error(ms->L, "invalid capture index");
    return l;
}

int capture_to_close(MatchState *ms)
{
    int level = ms->level;
    for (level--; level >= 0; level--)
        if (ms->capture[level].len == CAP_UNFINISHED)
            return level;
    return luaL_error(ms->L, "invalid pattern capture");
}

const char *classEnd(MatchState *ms, const char *p)
{
    switch (*p++) {
    case L_ESC:
        if (*p == '\0')
            luaL_error(ms->L, "malformed pattern (ends with '%%')");
        return p + 1;
    case '[':
        if (*p == '^')
            p++;
        do { // look for a ']'
            if (*p == '\0')
                luaL_error(ms->L, "malformed pattern (missing ']')");
            if (*(p++) == L_ESC && *p != '\0')
                p++; // skip escapes (e.g. '%]')
        } while (*p != ']');
        return p + 1;
    default:
        return p;
    }
}

int match_class(int c, int cl)
{
    int res;
    switch (std::tolower(cl)) {
    case 'a': res = std::isalpha(c); break;
    case 'c': res = std::iscntrl(c); break;
    case 'd': res = std::isdigit(c); break;
    case 'l': res = std::islower(c); break;
    case 'p': res = std::ispunct(c); break;
    case 's': res = std::isspace(c); break;
    case 'u': res = std::isupper(c); break;
    case 'w': res = std::isalnum(c); break;
    case 'x': res = std::isxdigit(c); break;
    case 'z': res = (c == 0); break;
    default: return (cl == c);
    }
    if (std::isupper(cl))
        res = !res;
    return res;
}

int matchbracketclass(int c, const char *p, const char *ec)
{
    int sig = 1;
    if (*(p + 1) == '^') {
        sig = 0;
        p++; // skip the '^'
    }
    while (++p < ec) {
        if (*p == L_ESC) {
            p++;
            if (match_class(c, uchar(*p)))
                return sig;
        } else if ((*(p + 1) == '-') && (p + 2 < ec)) {
            p += 2;
            if (uchar(*(p - 2)) <= c && c <= uchar(*p))
                return sig;
        } else if (uchar(*p) == c) {
            return sig;
        }
    }
    return !sig;
}

int singlematch(int c, const char *p, const char *ep)
{
    switch (*p) {
    case '.': return 1;
    case L_ESC: return match_class(c, uchar(*(p + 1)));
    case '[': return matchbracketclass(c, p, ep - 1);
    default: return (uchar(*p) == c);
    }
}

const char *match(MatchState *ms, const char *s, const char *p);

const char *match_balance(MatchState *ms, const char *s, const char *p)
{
    if (*p == 0 || *(p + 1) == 0)
        luaL_error(ms->L, "unbalanced pattern");
    if (*s != *p)
        return nullptr;
    int b = *p;
    int e = *(p + 1);
    int cont = 1;
    while (++s < ms->src_end) {
        if (*s == e) {
            if (--cont == 0)
                return s + 1;
        } else if (*s == b) {
            cont++;
        }
    }
    return nullptr;
}

const char *max_expand(MatchState *ms, const char *s, const char *p, const char *ep)
{
    ptrdiff_t i = 0; // counts maximum expand for item
    while ((s + i) < ms->src_end && singlematch(uchar(*(s + i)), p, ep))
        i++;
    step(ms, static_cast<unsigned long>(i));
    // keeps trying to match with the maximum repetitions
    while (i >= 0) {
        const char *res = match(ms, (s + i), ep + 1);
        if (res)
            return res;
        i--; // else didn't match; reduce 1 repetition to try again
    }
    return nullptr;
}

const char *min_expand(MatchState *ms, const char *s, const char *p, const char *ep)
{
    for (;;) {
        const char *res = match(ms, s, ep + 1);
        if (res != nullptr)
            return res;
        else if (s < ms->src_end && singlematch(uchar(*s), p, ep))
            s++; // try with one more repetition
        else
            return nullptr;
    }
}

const char *start_capture(MatchState *ms, const char *s, const char *p, ptrdiff_t what)
{
    const char *res;
    int level = ms->level;
    if (level >= LUA_MAXCAPTURES)
        luaL_error(ms->L, "too many captures");
    ms->capture[level].init = s;
    ms->capture[level].len = what;
    ms->level = level + 1;
    if ((res = match(ms, s, p)) == nullptr) // match failed?
        ms->level--;                        // undo capture
    return res;
}

const char *end_capture(MatchState *ms, const char *s, const char *p)
{
    int l = capture_to_close(ms);
    const char *res;
    ms->capture[l].len = s - ms->capture[l].init; // close capture
    if ((res = match(ms, s, p)) == nullptr)       // match failed?
        ms->capture[l].len = CAP_UNFINISHED;      // undo capture
    return res;
}

const char *match_capture(MatchState *ms, const char *s, int l)
{
    l = check_capture(ms, l);
    const size_t len = static_cast<size_t>(ms->capture[l].len);
    step(ms, static_cast<unsigned long>(len));
    if (static_cast<size_t>(ms->src_end - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0)
        return s + len;
    return nullptr;
}

const char *do_match(MatchState *ms, const char *s, const char *p)
{
init: // using goto's to optimize tail recursion
    step(ms);
    switch (*p) {
    case '(': // start capture
        if (*(p + 1) == ')') // position capture?
            return start_capture(ms, s, p + 2, CAP_POSITION);
        return start_capture(ms, s, p + 1, CAP_UNFINISHED);
    case ')': // end capture
        return end_capture(ms, s, p + 1);
    case L_ESC:
        switch (*(p + 1)) {
        case 'b': // balanced string?
            s = match_balance(ms, s, p + 2);
            if (s == nullptr)
                return nullptr;
            p += 4;
            goto init; // else return match(ms, s, p+4);
        case 'f': { // frontier?
            const char *ep;
            char previous;
            p += 2;
            if (*p != '[')
                luaL_error(ms->L, "missing '[' after '%%f' in pattern");
            ep = classEnd(ms, p); // points to what is next
            previous = (s == ms->src_init) ? '\0' : *(s - 1);
            if (matchbracketclass(uchar(previous), p, ep - 1) || !matchbracketclass(uchar(*s), p, ep - 1))
                return nullptr;
            p = ep;
            goto init; // else return match(ms, s, ep);
        }
        default:
            if (std::isdigit(uchar(*(p + 1)))) { // capture results (%0-%9)?
                s = match_capture(ms, s, uchar(*(p + 1)));
                if (s == nullptr)
                    return nullptr;
                p += 2;
                goto init; // else return match(ms, s, p+2)
            }
            goto dflt; // case default
        }
    case '\0': // end of pattern
        return s;  // match succeeded
    case '$':
        if (*(p + 1) == '\0') // is the '$' the last char in pattern?
            return (s == ms->src_end) ? s : nullptr; // check end of string
        goto dflt;
    default:
    dflt: { // it is a pattern item
        const char *ep = classEnd(ms, p); // points to what is next
        int m = s < ms->src_end && singlematch(uchar(*s), p, ep);
        switch (*ep) {
        case '?': { // optional
            const char *res;
            if (m && ((res = match(ms, s + 1, ep + 1)) != nullptr))
                return res;
            p = ep + 1;
            goto init; // else return match(ms, s, ep+1);
        }
        case '*': // 0 or more repetitions
            return max_expand(ms, s, p, ep);
        case '+': // 1 or more repetitions
            return (m ? max_expand(ms, s + 1, p, ep) : nullptr);
        case '-': // 0 or more repetitions (minimum)
            return min_expand(ms, s, p, ep);
        default:
            if (!m)
                return nullptr;
            s++;
            p = ep;
            goto init; // else return match(ms, s+1, ep);
        }
    }
    }
}

const char *match(MatchState *ms, const char *s, const char *p)
{
    if (++ms->depth > MaxMatchDepth)
        luaL_error(ms->L, "pattern too complex");
    const char *res = do_match(ms, s, p);
    ms->depth--;
    return res;
}

// Plain search, with the clock looked at while it compares.
const char *lmemfind(MatchState *ms, const char *s1, size_t l1, const char *s2, size_t l2)
{
    if (l2 == 0)
        return s1; // empty strings are everywhere
    if (l2 > l1)
        return nullptr; // avoids a negative 'l1'
    const char *init; // to search for a '*s2' inside 's1'
    l2--;             // 1st char will be checked by 'memchr'
    l1 = l1 - l2;     // 's2' cannot be found after that
    while (l1 > 0 && (init = static_cast<const char *>(std::memchr(s1, *s2, l1))) != nullptr) {
        init++; // 1st char is already checked
        step(ms, static_cast<unsigned long>(l2) + 1);
        if (std::memcmp(init, s2 + 1, l2) == 0)
            return init - 1;
        l1 -= static_cast<size_t>(init - s1); // correct 'l1' and 's1' to try again
        s1 = init;
    }
    return nullptr;
}

void push_onecapture(MatchState *ms, int i, const char *s, const char *e)
{
    if (i >= ms->level) {
        if (i == 0) // ms->level == 0, too
            lua_pushlstring(ms->L, s, static_cast<size_t>(e - s)); // add whole match
        else
            luaL_error(ms->L, "invalid capture index");
    } else {
        ptrdiff_t l = ms->capture[i].len;
        if (l == CAP_UNFINISHED)
            luaL_error(ms->L, "unfinished capture");
        if (l == CAP_POSITION)
            lua_pushinteger(ms->L, ms->capture[i].init - ms->src_init + 1);
        else
            lua_pushlstring(ms->L, ms->capture[i].init, static_cast<size_t>(l));
    }
}

int push_captures(MatchState *ms, const char *s, const char *e)
{
    int nlevels = (ms->level == 0 && s) ? 1 : ms->level;
    luaL_checkstack(ms->L, nlevels, "too many captures");
    for (int i = 0; i < nlevels; i++)
        push_onecapture(ms, i, s, e);
    return nlevels; // number of strings pushed
}

ptrdiff_t posrelat(ptrdiff_t pos, size_t len)
{
    // relative string position: negative means back from end
    if (pos < 0)
        pos += static_cast<ptrdiff_t>(len) + 1;
    return (pos >= 0) ? pos : 0;
}

int str_find_aux(lua_State *L, int find)
{
    size_t l1, l2;
    const char *s = luaL_checklstring(L, 1, &l1);
    const char *p = luaL_checklstring(L, 2, &l2);
    ptrdiff_t init = posrelat(luaL_optinteger(L, 3, 1), l1) - 1;
    if (init < 0)
        init = 0;
    else if (static_cast<size_t>(init) > l1)
        init = static_cast<ptrdiff_t>(l1);
    MatchState ms;
    initState(&ms, L, s, l1);
    if (find && (lua_toboolean(L, 4) || std::strpbrk(p, SPECIALS) == nullptr)) {
        // do a plain search
        const char *s2 = lmemfind(&ms, s + init, l1 - static_cast<size_t>(init), p, l2);
        if (s2) {
            lua_pushinteger(L, s2 - s + 1);
            lua_pushinteger(L, static_cast<lua_Integer>(s2 - s + static_cast<ptrdiff_t>(l2)));
            return 2;
        }
    } else {
        int anchor = (*p == '^') ? (p++, 1) : 0;
        const char *s1 = s + init;
        do {
            const char *res;
            ms.level = 0;
            ms.depth = 0;
            if ((res = match(&ms, s1, p)) != nullptr) {
                if (find) {
                    lua_pushinteger(L, s1 - s + 1); // start
                    lua_pushinteger(L, res - s);    // end
                    return push_captures(&ms, nullptr, nullptr) + 2;
                }
                return push_captures(&ms, s1, res);
            }
        } while (s1++ < ms.src_end && !anchor);
    }
    lua_pushnil(L); // not found
    return 1;
}

int str_find(lua_State *L)
{
    return str_find_aux(L, 1);
}

int str_match(lua_State *L)
{
    return str_find_aux(L, 0);
}

int gmatch_aux(lua_State *L)
{
    MatchState ms;
    size_t ls;
    const char *s = lua_tolstring(L, lua_upvalueindex(1), &ls);
    const char *p = lua_tostring(L, lua_upvalueindex(2));
    initState(&ms, L, s, ls);
    for (const char *src = s + static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(3))); src <= ms.src_end;
         src++) {
        const char *e;
        ms.level = 0;
        ms.depth = 0;
        if ((e = match(&ms, src, p)) != nullptr) {
            lua_Integer newstart = e - s;
            if (e == src)
                newstart++; // empty match? go at least one position
            lua_pushinteger(L, newstart);
            lua_replace(L, lua_upvalueindex(3));
            return push_captures(&ms, src, e);
        }
    }
    return 0; // not found
}

int gmatch(lua_State *L)
{
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, gmatch_aux, 3);
    return 1;
}

void add_s(MatchState *ms, luaL_Buffer *b, const char *s, const char *e)
{
    size_t l;
    const char *news = lua_tolstring(ms->L, 3, &l);
    for (size_t i = 0; i < l; i++) {
        if (news[i] != L_ESC) {
            luaL_addchar(b, news[i]);
        } else {
            i++; // skip ESC
            if (!std::isdigit(uchar(news[i]))) {
                luaL_addchar(b, news[i]);
            } else if (news[i] == '0') {
                luaL_addlstring(b, s, static_cast<size_t>(e - s));
            } else {
                push_onecapture(ms, news[i] - '1', s, e);
                luaL_addvalue(b); // add capture to accumulated result
            }
        }
    }
}

void add_value(MatchState *ms, luaL_Buffer *b, const char *s, const char *e)
{
    lua_State *L = ms->L;
    switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
        add_s(ms, b, s, e);
        return;
    case LUA_TFUNCTION: {
        lua_pushvalue(L, 3);
        int n = push_captures(ms, s, e);
        lua_call(L, n, 1);
        break;
    }
    case LUA_TTABLE:
        push_onecapture(ms, 0, s, e);
        lua_gettable(L, 3);
        break;
    default:
        break;
    }
    if (!lua_toboolean(L, -1)) { // nil or false?
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<size_t>(e - s)); // keep original text
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(b); // add result to accumulator
}

int str_gsub(lua_State *L)
{
    size_t srcl;
    const char *src = luaL_checklstring(L, 1, &srcl);
    const char *p = luaL_checkstring(L, 2);
    int tr = lua_type(L, 3);
    int max_s = luaL_optint(L, 4, static_cast<int>(srcl + 1));
    int anchor = (*p == '^') ? (p++, 1) : 0;
    int n = 0;
    MatchState ms;
    luaL_Buffer b;
    luaL_argcheck(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                  "string/function/table expected");
    luaL_buffinit(L, &b);
    initState(&ms, L, src, srcl);
    while (n < max_s) {
        const char *e;
        ms.level = 0;
        ms.depth = 0;
        e = match(&ms, src, p);
        if (e) {
            n++;
            add_value(&ms, &b, src, e);
        }
        if (e && e > src) // non empty match?
            src = e;      // skip it
        else if (src < ms.src_end)
            luaL_addchar(&b, *src++);
        else
            break;
        if (anchor)
            break;
    }
    luaL_addlstring(&b, src, static_cast<size_t>(ms.src_end - src));
    luaL_pushresult(&b);
    lua_pushinteger(L, n); // number of substitutions
    return 2;
}

int str_rep(lua_State *L)
{
    size_t l;
    const char *s = luaL_checklstring(L, 1, &l);
    const lua_Number count = luaL_checknumber(L, 2);
    if (l == 0 || !(count >= 1)) {
        lua_pushliteral(L, "");
        return 1;
    }
    const ScriptLimits *lim = LimitsOf(L);
    const double cap = double(lim ? lim->memoryLimit : DefaultScriptMemoryLimit);
    if (double(l) * count > cap) {
        if (lim) {
            StopScript(L, "script stopped: string.rep was asked for more than the script's memory");
            return RaiseStop(L);
        }
        return luaL_error(L, "string.rep: the result would be too large");
    }
    const size_t n = static_cast<size_t>(count);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (size_t i = 0; i < n; i++)
        luaL_addlstring(&b, s, l);
    luaL_pushresult(&b);
    return 1;
}

} // namespace

void InstallGuardedStringFunctions(lua_State *L)
{
    lua_getglobal(L, "string");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    const struct {
        const char *name;
        lua_CFunction f;
    } functions[] = {{"find", str_find}, {"match", str_match}, {"gmatch", gmatch},
                     {"gsub", str_gsub}, {"rep", str_rep}};
    for (const auto &f : functions) {
        lua_pushstring(L, f.name);
        lua_pushcfunction(L, f.f);
        lua_rawset(L, -3);
    }
    // The old name of gmatch, where the library still has it.
    lua_pushliteral(L, "gfind");
    lua_rawget(L, -2);
    const bool hasGfind = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (hasGfind) {
        lua_pushliteral(L, "gfind");
        lua_pushcfunction(L, gmatch);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

} // namespace vt::lua
