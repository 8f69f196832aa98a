// Inside the window system: the registration of the built-in control classes, done once when
// the desktop's class table is made. Not for use outside Platform.
#pragma once

#include <memory>
#include <vector>

namespace Platform
{

struct CWindowClassRecord;

// Appends the built-in classes, marked as the system's, to the class table.
void AddControlClasses(std::vector<std::shared_ptr<CWindowClassRecord>>& classes);

} // namespace Platform
