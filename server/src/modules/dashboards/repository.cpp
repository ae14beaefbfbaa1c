/*
 * Reads the figures the dashboards are built from, one query per kind of fact. Shop facts and
 * stock come from live rows only. Sales and recent lines leave out proformas and cancelled sales.
 */
#include "modules/dashboards/repository.hpp"

#include <fmt/format.h>

namespace tobaro::dashboards {

// Each query sits in its own block, so its cached statement is released before the next one is
// taken.
ShopFacts shop_facts(db::Connection& c, std::int64_t boutique_id) {
  ShopFacts f;
  {
    auto s = c.cached("SELECT time_zone FROM boutiques WHERE id = ?1");
    s->bind(1, boutique_id);
    // An unknown shop keeps the default "UTC" zone.
    if (s->step()) f.time_zone = s->text(0);
  }
  {
    auto s =
        c.cached("SELECT COUNT(*) FROM produits WHERE boutique_id = ?1 AND deleted_at IS NULL");
    s->bind(1, boutique_id);
    // COUNT(*) always yields one row, so the step result is not checked.
    s->step();
    f.produit_count = s->int64(0);
  }
  {
    auto s =
        c.cached("SELECT COUNT(*) FROM categories WHERE boutique_id = ?1 AND deleted_at IS NULL");
    s->bind(1, boutique_id);
    s->step();
    f.categorie_count = s->int64(0);
  }
  {
    // When several years are active, the latest one wins. With none, annee_active stays empty.
    auto s = c.cached(
        "SELECT annee FROM annees_vente WHERE boutique_id = ?1 AND is_active = 1 "
        "ORDER BY annee DESC LIMIT 1");
    s->bind(1, boutique_id);
    if (s->step()) f.annee_active = static_cast<int>(s->int64(0));
  }
  return f;
}

void scan_stock(db::Connection& c, std::int64_t boutique_id,
                const std::function<void(std::int64_t, std::int64_t)>& visit) {
  // Only positive stock of products that are not deleted is visited.
  auto s = c.cached(
      "SELECT s.quantite_milliemes, s.prix_vente FROM stocks s "
      "JOIN produits p ON p.id = s.produit_id "
      "WHERE p.boutique_id = ?1 AND p.deleted_at IS NULL AND s.quantite_milliemes > 0");
  s->bind(1, boutique_id);
  while (s->step()) visit(s->int64(0), s->int64(1));
}

void scan_sales(db::Connection& c, std::int64_t boutique_id, std::string_view from,
                std::string_view to,
                const std::function<void(std::string_view, std::int64_t)>& visit) {
  // The bounds are compared as text, so `from` and `to` must use the same instant format as the
  // stored date_vente.
  auto s = c.cached(
      "SELECT date_vente, montant_total FROM ventes WHERE boutique_id = ?1 "
      "AND date_vente >= ?2 AND date_vente < ?3 AND is_proforma = 0 "
      "AND statut <> 'annulee' AND statut <> 'proforma'");
  s->bind(1, boutique_id).bind(2, from).bind(3, to);
  while (s->step()) visit(s->text_view(0), s->int64(1));
}

std::vector<RecentLine> recent_lines(db::Connection& c, std::int64_t boutique_id, int limit) {
  // The limit is formatted into the SQL text, so the statement is prepared fresh rather than
  // cached. It counts lines, not sales.
  auto s = c.prepare(fmt::format(R"sql(
SELECT d.id, COALESCE(p.nom, d.nom_produit), p.image, COALESCE(cat.nom, ''), p.config,
  d.quantite_milliemes, d.prix_unitaire
FROM ventes v JOIN detail_ventes d ON d.vente_id = v.id
LEFT JOIN produits p ON p.id = d.produit_id
LEFT JOIN categories cat ON cat.id = p.categorie_id
WHERE v.boutique_id = ?1 AND v.is_proforma = 0 AND v.statut <> 'annulee'
  AND v.statut <> 'proforma'
ORDER BY v.date_vente DESC, v.id DESC, d.id
LIMIT {}
)sql",
                                 limit));
  // The LEFT JOINs keep lines whose product is gone: the name falls back to the line's own and the
  // category to empty. The order is newest sale first, then lines in id order.
  s.bind(1, boutique_id);
  std::vector<RecentLine> out;
  while (s.step()) {
    RecentLine l;
    l.id = s.int64(0);
    l.nom = s.text(1);
    l.image = s.optional_text(2);
    l.categorie = s.text(3);
    l.config = s.optional_text(4);
    l.quantite = s.int64(5);
    l.prix_unitaire = s.int64(6);
    out.push_back(std::move(l));
  }
  return out;
}

}  // namespace tobaro::dashboards
