/*
 * Checks material sharing and parsing, the mesh text format and builtin shapes, and the components
 * that draw meshes and trails. Materials and meshes follow the same ownership idea: a renderer or
 * filter uses a shared asset until something asks for a version it may change, and then it keeps
 * its own copy. The parsing tests feed small texts and expect bad input to be reported while the
 * result stays usable or the failure names its place. The fixture is used where scene objects are
 * needed, and plain tests cover the data types.
 */
#include <gtest/gtest.h>

#include "platform/render/mesh.h"
#include "tests/platform/render/render_fixture.h"

using namespace engine;

namespace {

using MaterialTest = RenderTest;

TEST_F(MaterialTest, PerObjectMaterialIsACopyAndTheSharedOneChangesEveryUser) {
  auto shared = std::make_shared<Material>();
  shared->SetColor("_Color", Color(0, 1, 0, 1));
  auto* a = GameObject::Create("a")->AddComponent<MeshRenderer>();
  auto* b = GameObject::Create("b")->AddComponent<MeshRenderer>();
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);

  // GetMaterial gives this renderer its own copy, so the red colour must reach neither b nor the
  // shared material.
  a->GetMaterial().SetColor("_Color", Color(1, 0, 0, 1));
  EXPECT_EQ(a->DrawnMaterial().GetColor(), Color(1, 0, 0, 1));
  EXPECT_EQ(b->DrawnMaterial().GetColor(), Color(0, 1, 0, 1)) << "the instance must not leak into the shared one";
  EXPECT_EQ(shared->GetColor(), Color(0, 1, 0, 1));

  // A later change to the shared material shows up in b, which still points to it, but not in a,
  // whose copy was made earlier.
  shared->SetTextureOffset("_MainTex", {0.25f, 0.5f});
  EXPECT_EQ(b->DrawnMaterial().GetTextureOffset("_MainTex"), Vector2(0.25f, 0.5f));
  EXPECT_EQ(a->DrawnMaterial().GetTextureOffset("_MainTex"), Vector2(0, 0)) << "copied before the change";
  // Setting the offset through the renderer writes to a's own copy, so the shared material keeps
  // 0.25, 0.5.
  a->SetTextureOffset("_MainTex", {0.1f, 0});
  EXPECT_EQ(a->DrawnMaterial().GetTextureOffset("_MainTex"), Vector2(0.1f, 0));
  EXPECT_EQ(shared->GetTextureOffset("_MainTex"), Vector2(0.25f, 0.5f));
}

TEST_F(MaterialTest, ColorFieldInDataInstancesTheMaterialAndTheMeshComesFromItsPath) {
  // The two objects differ in the colour field alone. That field is what gives a its own material,
  // while b stays on a shared one and draws white.
  LoadSceneText("s", R"({"objects": [
      {"name": "a", "components": [{"type": "MeshRenderer", "mesh": "builtin:capsule", "color": "#FF0000"}]},
      {"name": "b", "components": [{"type": "MeshRenderer", "mesh": "builtin:capsule"}]}]})");
  auto* a = GameObject::Find("a")->GetComponent<MeshRenderer>();
  auto* b = GameObject::Find("b")->GetComponent<MeshRenderer>();
  ASSERT_NE(a->DrawnMesh(), nullptr);
  EXPECT_EQ(a->DrawnMesh(), Mesh::Builtin("capsule").get());
  EXPECT_TRUE(a->HasOwnMaterial());
  EXPECT_EQ(a->DrawnMaterial().GetColor(), Color(1, 0, 0, 1));
  EXPECT_FALSE(b->HasOwnMaterial());
  EXPECT_EQ(b->DrawnMaterial().GetColor(), Color(1, 1, 1, 1));
}

TEST(Material, ParsesShaderModeColoursFloatsAndKeepsTextureOrder) {
  // The form of a property's value decides its kind: a number is read as a float, a # string as a
  // colour and a path as a texture.
  auto m = Material::Parse(R"({"shader": "unlit", "mode": "fade", "color": [0.5, 0.25, 1, 0.5],
      "properties": {"_Glow": 2.5, "_RimColor": "#00FF00", "_DetailTex": "textures/missing.png"}})",
                           "materials/test");
  EXPECT_EQ(m->shader, ShaderKind::Unlit);
  EXPECT_EQ(m->mode, MaterialMode::Fade);
  EXPECT_TRUE(m->IsTransparent());
  EXPECT_EQ(m->GetColor("_Color"), Color(0.5f, 0.25f, 1, 0.5f));
  EXPECT_FLOAT_EQ(m->GetFloat("_Glow"), 2.5f);
  EXPECT_EQ(m->GetColor("_RimColor"), Color(0, 1, 0, 1));
  EXPECT_EQ(m->FirstTexturePropertyName(), "_DetailTex");
  // The main texture is added after _DetailTex and still has to come first, so the order is not
  // plain insertion order.
  m->SetTexture("_MainTex", Texture::White());
  EXPECT_EQ(m->FirstTexturePropertyName(), "_MainTex") << "the main texture leads";
  EXPECT_EQ(Material().FirstTexturePropertyName(), "");
}

TEST(Material, BadMembersAreLoggedAndKeepTheirDefaults) {
  std::vector<std::string> logged;
  SetLogSink([&](LogLevel l, std::string_view t) {
    // Info lines are dropped so that the count below covers warnings and errors alone.
    if (l != LogLevel::Info) logged.emplace_back(t);
  });
  auto m = Material::Parse(R"({"shader": "toon", "mode": 3, "color": "red", "shine": 1})", "materials/bad");
  // The sink refers to the local vector, so it is removed before that goes out of scope. Doing it
  // ahead of the ASSERT matters, because a failed ASSERT returns from the test at once.
  SetLogSink(nullptr);
  EXPECT_EQ(m->shader, ShaderKind::Lit);
  EXPECT_EQ(m->mode, MaterialMode::Opaque);
  EXPECT_EQ(m->GetColor(), Color(1));
  // One message is expected for each bad member: an unknown shader name, a number as the mode, a
  // colour that cannot be read, and the unknown member shine.
  ASSERT_EQ(logged.size(), 4u);
  for (const auto& l : logged) EXPECT_NE(l.find("materials/bad"), std::string::npos) << l;
  // Even text that is not JSON yields a material rather than null.
  EXPECT_NE(Material::Parse("not json", "materials/x"), nullptr);
}

TEST(Mesh, TextFormatReadsVerticesAndFansAndNamesTheBadLine) {
  MeshData d;
  std::string error;
  ASSERT_TRUE(Mesh::ParseText("# a square\nv 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nf 0 3 2 1\n", d, &error)) << error;
  EXPECT_EQ(d.positions.size(), 4u);
  // Face indices count from 0, and a face with more than three corners becomes a fan around its
  // first one: 0 3 2 1 turns into (0, 3, 2) and (0, 2, 1).
  EXPECT_EQ(d.indices, (std::vector<uint32_t>{0, 3, 2, 0, 2, 1}));
  ASSERT_EQ(d.normals.size(), 4u);
  // For the first triangle the edges are (0, 0, 1) and (1, 0, 1), whose cross product is (0, 1,
  // 0), so the square faces up.
  EXPECT_NEAR(d.normals[0].y, 1, 1e-5) << "normals from the faces when the file has none";
  EXPECT_TRUE(d.uvs.empty());

  // The rows are an index past the last vertex, a vertex with two numbers, an unknown keyword, a
  // coordinate that is not a number, and a text without faces. Lines count from 1 in the messages.
  const std::pair<const char*, const char*> bad[] = {
      {"v 0 0 0\nv 1 0 0\nf 0 1 2\n", "line 3"},
      {"v 0 0\n", "line 1"},
      {"v 0 0 0\nq 1\n", "line 2"},
      {"v 0 0 0\nv 1 0 x\n", "line 2"},
      {"v 0 0 0\n", "no faces"},
  };
  for (auto [text, where] : bad) {
    EXPECT_FALSE(Mesh::ParseText(text, d, &error)) << text;
    EXPECT_NE(error.find(where), std::string::npos) << error;
  }
}

TEST(Mesh, BuiltinsAreClosedOutwardFacingAndUnitSized) {
  struct Case {
    const char* name;
    Vector3 size;
  };
  // Capsule and cylinder are 2 high. Plane and quad are flat, so their size along y or z is 0.
  const Case cases[] = {{"cube", {1, 1, 1}},     {"sphere", {1, 1, 1}}, {"capsule", {1, 2, 1}},
                        {"cylinder", {1, 2, 1}}, {"plane", {10, 0, 10}}, {"quad", {1, 1, 0}}};
  for (const Case& c : cases) {
    auto m = Mesh::Builtin(c.name);
    ASSERT_NE(m, nullptr) << c.name;
    const MeshData& d = m->Data();
    ASSERT_EQ(d.normals.size(), d.positions.size()) << c.name;
    ASSERT_EQ(d.uvs.size(), d.positions.size()) << c.name;
    const Vector3 size = m->BoundsMax() - m->BoundsMin();
    EXPECT_NEAR(size.x, c.size.x, 1e-4) << c.name;
    EXPECT_NEAR(size.y, c.size.y, 1e-4) << c.name;
    EXPECT_NEAR(size.z, c.size.z, 1e-4) << c.name;
    int inward = 0;
    for (size_t i = 0; i + 2 < d.indices.size(); i += 3) {
      const Vector3 a = d.positions[d.indices[i]], b = d.positions[d.indices[i + 1]], e = d.positions[d.indices[i + 2]];
      // The cross product of two edges gives the side the winding faces. It is compared with the
      // sum of the three corner normals, which tolerates smooth shading where the corners differ.
      const Vector3 face = glm::cross(b - a, e - a);
      // A triangle with no area has no facing. Its product would be about 0 and would be counted
      // as inward.
      if (glm::length(face) < 1e-9f) continue;
      // Winding agrees with the stored normals, and (for the solids) points away from the centre.
      const Vector3 n = d.normals[d.indices[i]] + d.normals[d.indices[i + 1]] + d.normals[d.indices[i + 2]];
      if (glm::dot(face, n) <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0) << c.name << ": triangles wound against their normals";
  }
  EXPECT_EQ(Mesh::Builtin("teapot"), nullptr);
  // Compares the pointers, so repeated calls must return the same mesh and not an equal copy.
  EXPECT_EQ(Mesh::Builtin("cube"), Mesh::Builtin("cube")) << "shared";
}

TEST(Mesh, ChangesBumpTheVersionSoTheRendererReuploads) {
  Mesh m(MeshData{}, "cone");
  const uint64_t v0 = m.Version();
  m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  m.SetUVs({{0, 0}, {1, 0}, {0, 1}});
  m.SetTriangles({0, 2, 1});
  // Compares with greater-than, so a setter may raise the version by any amount, and it need not
  // go up once per call.
  EXPECT_GT(m.Version(), v0);
  // The mesh started empty, so these bounds must come from the new vertices.
  EXPECT_EQ(m.BoundsMax(), Vector3(1, 0, 1));
}

}  // namespace

namespace {

using ProceduralMeshTest = RenderTest;

TEST_F(ProceduralMeshTest, AMeshFilterOnTheObjectIsDrawnAndItsOwnCopyLeavesTheSharedMeshAlone) {
  auto* go = GameObject::Create("cone");
  auto* filter = go->AddComponent<MeshFilter>();
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh.asset = Mesh::Builtin("cube");
  EXPECT_EQ(r->DrawnMesh(), Mesh::Builtin("cube").get()) << "an empty filter leaves the renderer's own mesh";
  filter->SetMesh(Mesh::Builtin("quad"));
  // Once the filter holds a mesh, it takes precedence over the cube set on the renderer.
  EXPECT_EQ(r->DrawnMesh(), Mesh::Builtin("quad").get());
  const size_t quadVertices = Mesh::Builtin("quad")->Data().positions.size();
  // The filter was given the shared quad, so asking for a mesh to change makes a private copy.
  // Edits to it must reach the renderer but leave the builtin quad's vertex count as it was.
  Mesh& own = filter->MutableMesh();
  own.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  own.SetTriangles({0, 2, 1});
  EXPECT_EQ(r->DrawnMesh(), &own);
  EXPECT_EQ(Mesh::Builtin("quad")->Data().positions.size(), quadVertices);
  EXPECT_EQ(&filter->MutableMesh(), &own) << "one own copy, kept";
}

TEST_F(ProceduralMeshTest, TrailPointsExpireAfterItsTimeAndClearEmptiesIt) {
  auto* go = GameObject::Create("bullet");
  auto* trail = go->AddComponent<TrailRenderer>();
  trail->time = 0.5f;
  trail->minVertexDistance = 0.1f;
  for (int i = 0; i < 5; ++i) {
    go->transform()->SetPosition({i * 1.0f, 0, 0});
    // Simulate takes the current time, not a time step. The object moves 1 m between calls, well
    // above minVertexDistance, so every call adds a point.
    trail->Simulate(i * 0.2);
  }
  // Points at t = 0.4, 0.6, 0.8 remain at t = 0.8 (0.5 s); those at 0 and 0.2 are gone.
  ASSERT_EQ(trail->Points().size(), 3u);
  // The front is the oldest point left, the one added at t = 0.4 when the object was at x = 2.
  EXPECT_EQ(trail->Points().front().position, Vector3(2, 0, 0));
  // At 0.81 the cut-off is 0.31, so the point from 0.4 survives and the count can change only if a
  // new point is added.
  trail->Simulate(0.81);
  EXPECT_EQ(trail->Points().size(), 3u) << "a standing object adds no point closer than minVertexDistance";
  trail->Clear();
  EXPECT_TRUE(trail->Points().empty());
}

}  // namespace
