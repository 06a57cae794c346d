// Placeholder so the folder's library has a unit until its sources land.
namespace valquin::renderer {}
