#pragma once

#include <cstdint>

struct lua_State;

// Puts string.find, string.match, string.gmatch and string.gsub in the string table with the
// standard library's results and errors, on a matcher that pays for its work from a budget of
// steps: the instruction limit's count hook never fires inside a C function, so a pattern that
// backtracks heavily (or a plain search repeated over a huge text) would otherwise hold the frame.
// Each step is a unit of matching work (a pattern item tried at a position, a byte scanned or
// copied); once the steps left reach zero the function raises "pattern match ran too long", and
// every later match fails the same way until the owner refills the budget.
void ReplacePatternFunctions(lua_State* state, int64_t* stepsLeft);
