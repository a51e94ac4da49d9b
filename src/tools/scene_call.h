// The tools reach the game scene (another subsystem, which itself links this one) through the
// no-argument methods its type registers: "ToTitle", "AnswerStart", "StartMemoSave".
#pragma once

namespace engine {
class Component;
}

// Calls the bound method `method` of `target`; false when there is no target or no such
// method without arguments.
bool CallBound(engine::Component* target, const char* method);
