#pragma once
#include <memory>
#include <vector>

#include "platform/display/DisplayObject.h"

namespace rt {

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

// Children bottom (index 0) to top.
class DisplayObjectContainer : public DisplayObject {
 public:
  DisplayObjectContainer() = default;
  ~DisplayObjectContainer() override;
  // Adding a child that has a parent moves it. Returns the child (null when refused: adding an
  // object to itself or to one of its descendants).
  DisplayObjectPtr addChild(DisplayObjectPtr child);
  DisplayObjectPtr addChildAt(DisplayObjectPtr child, int index);
  // Null when the object is not a child.
  DisplayObjectPtr removeChild(const DisplayObject* child);
  DisplayObjectPtr removeChildAt(int index);
  void removeChildren();
  // Lets go of every child without a word, as a container that dies does (no events); keeps its
  // room for as many children.
  void dropChildrenQuietly();
  // Room for n children, so adding up to that many never allocates.
  void reserveChildren(size_t n) { children_.reserve(n); }
  int numChildren() const { return int(children_.size()); }
  DisplayObjectPtr getChildAt(int index) const;
  // First child with the name, or null.
  DisplayObjectPtr getChildByName(const std::string& name) const;
  // The object at a path of instance names below this one ("panel/content/back"), or null.
  DisplayObjectPtr descendant(const std::string& path) const;
  template <class T>
  std::shared_ptr<T> child(const std::string& name) const {
    return std::dynamic_pointer_cast<T>(getChildByName(name));
  }
  int getChildIndex(const DisplayObject* child) const;  // -1 when not a child
  void setChildIndex(const DisplayObject* child, int index);
  // True for the object itself and any descendant.
  bool contains(const DisplayObject* obj) const;
  const std::vector<DisplayObjectPtr>& children() const { return children_; }

  bool mouseChildren() const { return mouseChildren_; }
  void setMouseChildren(bool v) { mouseChildren_ = v; }

  Rect localBounds() const override;
  bool hitTestLocal(double lx, double ly) const override;
  void render(RenderContext& ctx, const Matrix& m, const ColorTransform& ct) const override;

 protected:
  void setStageRecursive(Stage* s) override;
  std::vector<DisplayObjectPtr> children_;

 private:
  bool mouseChildren_ = true;
};

using Sprite = DisplayObjectContainer;

}  // namespace rt
