// The physics debug view: every collision object of the world as a red wire-frame over the picture, placed
// by the scene's world-to-eye transformation as the scene's objects are.
#include <btBulletDynamicsCommon.h>

#include "foundation/transform_stack.h"
#include "natives/bullet_engine.h"
#include "natives/physics_gl.h"

namespace {

// The half extent of the box whose triangles a concave shape draws. A plane fills the box: at 1e30 its
// corners overflow to infinities and NaNs, so it is drawn over the box of the world's bounds.
constexpr btScalar kMeshReach = btScalar(1e30);
constexpr btScalar kPlaneReach = 1000;

// The triangles of a concave shape, each drawn as its three edges.
class GlDrawcallback : public btTriangleCallback {
 public:
  explicit GlDrawcallback(CPhysicsGL& gl) : gl_(gl) {}
  void processTriangle(btVector3* triangle, int, int) override {
    gl_.Begin(CPhysicsGL::kLines);
    const int ends[6] = {0, 1, 2, 1, 2, 0};
    for (int i = 0; i < 6; i += 2) {
      gl_.Color(1, 0, 0);
      Vertex(triangle[ends[i]]);
      Vertex(triangle[ends[i + 1]]);
    }
    gl_.End();
  }

 private:
  void Vertex(const btVector3& v) { gl_.Vertex(v.x(), v.y(), v.z()); }
  CPhysicsGL& gl_;
};

// A cube of edge size centred at the origin, its faces from the last to the first.
void drawBox(CPhysicsGL& gl, float size, unsigned primitive) {
  static const float normals[6][3] = {{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  static const int faces[6][4] = {{0, 1, 2, 3}, {3, 2, 6, 7}, {7, 6, 5, 4}, {4, 5, 1, 0}, {5, 6, 2, 1}, {7, 4, 0, 3}};
  float h = size / 2;
  for (int f = 5; f >= 0; f--) {
    gl.Begin(primitive);
    gl.Normal(normals[f][0], normals[f][1], normals[f][2]);
    for (int v : faces[f]) {
      bool z_high = v == 1 || v == 2 || v == 5 || v == 6;
      gl.Vertex(v < 4 ? -h : h, (v & 2) ? h : -h, z_high ? h : -h);
    }
    gl.End();
  }
}

void drawCylinder(CPhysicsGL& gl, float radius, float half_height, int up_axis) {
  gl.Push_matrix();
  if (up_axis == 0) gl.Rotate(-90, 0, 1, 0);
  if (up_axis == 1) gl.Rotate(-90, 1, 0, 0);
  gl.Translate(0, 0, -half_height);
  gl.Cylinder(radius, 2 * half_height, 15, 10);
  gl.Pop_matrix();
}

void Draw_capsule(CPhysicsGL& gl, const btCapsuleShape* capsule) {
  float radius = capsule->getRadius(), half_height = capsule->getHalfHeight();
  drawCylinder(gl, radius, half_height, 1);
  gl.Push_matrix();
  gl.Translate(0, -half_height, 0);
  gl.Sphere(radius, 10, 10);
  gl.Translate(0, 2 * half_height, 0);
  gl.Sphere(radius, 10, 10);
  gl.Pop_matrix();
}

void Draw_edges(CPhysicsGL& gl, const btPolyhedralConvexShape* hull) {
  gl.Begin(CPhysicsGL::kLines);
  for (int i = 0; i < hull->getNumEdges(); i++) {
    btVector3 a, b;
    hull->getEdge(i, a, b);
    gl.Vertex(a.x(), a.y(), a.z());
    gl.Vertex(b.x(), b.y(), b.z());
  }
  gl.End();
}

// The pose as an OpenGL matrix: a body's composed with the scene's world-to-eye transformation, a compound
// child's as it is (its compound is placed already).
void Mult_pose(CPhysicsGL& gl, const btScalar m[16], trans_stack_type* stack, bool child) {
  trans_type W = {{m[12], m[13], m[14]}, {m[0], m[1], m[2]}, {m[4], m[5], m[6]}, {m[8], m[9], m[10]}};
  if (!child) {
    Push_trans_stack(stack);
    Transform_trans_stack(stack, &W);
    W = stack->levels[stack->height];
    Pop_trans_stack(stack);
  }
  const double matrix[16] = {W.x_axis.x, W.x_axis.y, W.x_axis.z, 0, W.y_axis.x, W.y_axis.y, W.y_axis.z, 0,
                             W.z_axis.x, W.z_axis.y, W.z_axis.z, 0, W.origin.x, W.origin.y, W.origin.z, 1};
  gl.Mult_matrix(matrix);
}

void Draw_convex(CPhysicsGL& gl, const btCollisionShape* shape) {
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      gl.Scale(2 * half.x(), 2 * half.y(), 2 * half.z());
      drawBox(gl, 1, CPhysicsGL::kQuads);
      return;
    }
    case SPHERE_SHAPE_PROXYTYPE:
      gl.Sphere(shape->getMargin(), 10, 10);
      return;
    case CAPSULE_SHAPE_PROXYTYPE:
      Draw_capsule(gl, static_cast<const btCapsuleShape*>(shape));
      return;
    case CYLINDER_SHAPE_PROXYTYPE: {
      auto* cylinder = static_cast<const btCylinderShape*>(shape);
      int up = cylinder->getUpAxis();
      drawCylinder(gl, cylinder->getRadius(), cylinder->getHalfExtentsWithMargin()[up], up);
      return;
    }
    case CONVEX_HULL_SHAPE_PROXYTYPE:
      Draw_edges(gl, static_cast<const btPolyhedralConvexShape*>(shape));
      return;
    default:
      return;
  }
}

void drawOpenGL(CPhysicsGL& gl, const btScalar matrix[16], const btCollisionShape* shape, trans_stack_type* stack,
                bool child) {
  gl.Push_matrix();
  Mult_pose(gl, matrix, stack, child);
  if (shape->isCompound()) {
    auto* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = compound->getNumChildShapes() - 1; i >= 0; i--) {
      btScalar local[16];
      compound->getChildTransform(i).getOpenGLMatrix(local);
      drawOpenGL(gl, local, compound->getChildShape(i), stack, true);
    }
  } else {
    gl.Color(1, 0, 0);
    Draw_convex(gl, shape);
    if (shape->isConcave()) {
      GlDrawcallback callback(gl);
      const btScalar far = shape->getShapeType() == STATIC_PLANE_PROXYTYPE ? kPlaneReach : kMeshReach;
      static_cast<const btConcaveShape*>(shape)->processAllTriangles(&callback, btVector3(-far, -far, -far),
                                                                      btVector3(far, far, far));
    }
  }
  gl.Pop_matrix();
}

}  // namespace

void CBulletEngine::render(trans_stack_type* stack) {
  if (!m_World || !m_debugMode) return;
  CPhysicsGL& gl = CPhysicsGL::Current();
  if (!gl.Ready()) return;
  gl.Wire_mode(true);
  const btCollisionObjectArray& objects = m_World->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); i++) {
    btTransform pose = objects[i]->getWorldTransform();
    const btRigidBody* body = btRigidBody::upcast(objects[i]);
    // The library brings the motion states of awake moving bodies up to date only: the pose of a static or
    // sleeping body that the applet moved is its world transform.
    if (body && body->getMotionState() && !body->isStaticOrKinematicObject() && body->isActive())
      body->getMotionState()->getWorldTransform(pose);
    btScalar matrix[16];
    pose.getOpenGLMatrix(matrix);
    drawOpenGL(gl, matrix, objects[i]->getCollisionShape(), stack, false);
  }
  gl.Wire_mode(false);
}
