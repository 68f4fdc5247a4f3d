// Marks pages the product has rated as dangerous.
var webshield = { status: 1 };
