#pragma once
// The GPU 2D framework's animation clock: everything that moves by itself (clips, particle
// systems) is advanced by it with the time passed. It holds its members weakly, so an object that
// goes away leaves it by itself; one removed or added during an advance is not advanced in it.
#include <memory>
#include <vector>

namespace zvp::g2d {

class IAnimatable {
public:
    virtual ~IAnimatable() = default;
    virtual void advanceTime(double seconds) = 0;
};

class AnimationClock {
public:
    /// Adds once; a second add of a member changes nothing.
    void add(const std::shared_ptr<IAnimatable>& object);
    void remove(const IAnimatable* object);
    bool contains(const IAnimatable* object) const;
    /// Members live now (gone ones are not counted).
    size_t size() const;
    /// Advances every member that was in at the start; a member is kept alive during its call.
    void advanceTime(double seconds);
    double elapsedTime() const { return elapsed_; }
    void clear();

private:
    std::vector<std::weak_ptr<IAnimatable>> members_;
    std::vector<const IAnimatable*> keys_;  // same order; a removed slot holds null
    int advancing_ = 0;
    double elapsed_ = 0;
    void compact();
};

}  // namespace zvp::g2d
