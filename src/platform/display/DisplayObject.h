#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap/Geom.h"
#include "platform/display/Event.h"

namespace rt {

class DisplayObjectContainer;
class Stage;
class BitmapData;
class World;
struct RenderContext;

// Base of everything in the display tree. Owned by shared_ptr; the parent is a plain back pointer
// kept by the container.
class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
 public:
  DisplayObject();
  ~DisplayObject() override;
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

  double x() const { return x_; }
  double y() const { return y_; }
  void setX(double v) { x_ = v; }
  void setY(double v) { y_ = v; }
  // Degrees, clockwise; always kept within -180..180.
  double rotation() const { return rotation_; }
  void setRotation(double deg);
  double scaleX() const { return scaleX_; }
  double scaleY() const { return scaleY_; }
  void setScaleX(double v) { scaleX_ = v; }
  void setScaleY(double v) { scaleY_ = v; }
  double alpha() const { return alpha_; }
  void setAlpha(double v) { alpha_ = v; }
  bool visible() const { return visible_; }
  void setVisible(bool v) { visible_ = v; }
  bool mouseEnabled() const { return mouseEnabled_; }
  void setMouseEnabled(bool v) { mouseEnabled_ = v; }

  // Name, placement, visibility and pointer switch back to a new object's.
  void resetDisplayState();

  DisplayObjectContainer* parent() const { return parent_; }
  // The stage this object is on, or null.
  Stage* stage() const;
  // The world this object was made in (see rt::World), for life.
  World& world() const { return *world_; }

  // Placement in the parent (scale, rotate, translate).
  Matrix localMatrix() const { return Matrix::compose(x_, y_, scaleX_, scaleY_, rotation_); }
  // Local to stage coordinates (through every ancestor).
  Matrix concatenatedMatrix() const;

  // Bounds of this object's content in its own coordinates (empty rect when nothing).
  virtual Rect localBounds() const { return {}; }
  // Bounds in the coordinate space of targetSpace (null: the stage / root of the tree).
  Rect getBounds(const DisplayObject* targetSpace) const;
  // Width and height as placed in the parent.
  double width() const;
  double height() const;
  void setWidth(double w);
  void setHeight(double h);

  Point localToGlobal(Point p) const;
  Point globalToLocal(Point p) const;

  // Whether the stage point lies on this object: on a drawn (not transparent) pixel when
  // shapeFlag, else inside the bounds. Ignores visibility and mouseEnabled.
  bool hitTestPoint(double stageX, double stageY, bool shapeFlag = false) const;
  // Hit test in local coordinates (drawings: opaque pixel; rectangles: inside).
  virtual bool hitTestLocal(double lx, double ly) const;

  // Renders this object into the context (the renderer calls it with the full transform).
  virtual void render(RenderContext& ctx, const Matrix& m, const ColorTransform& ct) const;

  // Dispatches e at this object: target phase, then up through the parents when e.bubbles.
  void dispatchEvent(Event& e);

  // Step 3 of the tick: EnterFrame to every object of the current world with such a listener, on
  // the stage or not, in the order they got their first one. Objects that get one during this
  // step wait for the next.
  static void dispatchEnterFrameAll();

 protected:
  friend class DisplayObjectContainer;
  friend class Stage;
  virtual void setStageRecursive(Stage* s);
  Stage* stage_ = nullptr;

 private:
  friend class Library;
  friend class World;
  std::shared_ptr<World> world_;  // held: the world lasts while anything made in it does
  std::shared_ptr<const void> madeFrom_;  // the library's count of the objects it made

  std::string name_;
  double x_ = 0, y_ = 0, rotation_ = 0, scaleX_ = 1, scaleY_ = 1, alpha_ = 1;
  bool visible_ = true, mouseEnabled_ = true;
  DisplayObjectContainer* parent_ = nullptr;

  size_t enterFrameSlot_ = SIZE_MAX;  // index in the world's EnterFrame list, SIZE_MAX when absent
  static void dispatchEnterFrame(World& w);

  void listenersChanged(EventType t) override;
  DisplayObject* asDisplayObject() override { return this; }
};

}  // namespace rt
