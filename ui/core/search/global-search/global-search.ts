import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  computed,
  effect,
  inject,
  input,
  output,
  signal,
  untracked,
  viewChild,
} from '@angular/core';
import { takeUntilDestroyed } from '@angular/core/rxjs-interop';
import { Router } from '@angular/router';
import { Subject, catchError, debounceTime, distinctUntilChanged, map, of, switchMap } from 'rxjs';

import { ApiEndpoints } from '../../api/api-endpoints';
import { DataService } from '../../data/data.service';
import { NatureLoader } from '../../shop/nature-loader.service';
import {
  NO_RESULTS,
  branchCopyText,
  chipCount,
  counted,
  filterOfQuery,
  frenchDigits,
  flatItems,
  moveSelection,
  resultsOf,
  rewriteForFilter,
  searchQuery,
  sectionShown,
  targetPath,
  type BranchStock,
  type ProductHit,
  type SearchFilter,
  type SearchItem,
  type SearchResults,
} from '../search-model';

/** How long the typing must pause before the query goes out. */
const TYPING_PAUSE_MS = 200;
const COPIED_MS = 3000;

/** One search to run: the field's text and the filter at that moment. */
interface SearchRequest {
  readonly query: string;
  readonly filter: SearchFilter;
}

/**
 * The search dialog of the title bar: products with their stock, customers
 * with their debts and invoices, in one query the service answers. Searches
 * run one at a time: a newer one drops the answer of the one before, so a
 * slow early answer never replaces what the latest keys asked for.
 */
@Component({
  selector: 'app-global-search',
  templateUrl: './global-search.html',
  styleUrl: './global-search.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
  host: { '(document:keydown)': 'onKey($event)' },
})
export class GlobalSearch {
  private readonly data = inject(DataService);
  private readonly loader = inject(NatureLoader);
  private readonly router = inject(Router);
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef);

  readonly isOpen = input(false);
  readonly closed = output<void>();

  private readonly field = viewChild<ElementRef<HTMLInputElement>>('field');

  protected readonly query = signal('');
  protected readonly filter = signal<SearchFilter>('all');
  protected readonly loading = signal(false);
  protected readonly results = signal<SearchResults>(NO_RESULTS);
  protected readonly selected = signal(0);
  /** The product whose branches are listed. */
  protected readonly expanded = signal<number | null>(null);
  /** The product-and-branch pair just copied. */
  protected readonly copied = signal<string | null>(null);

  protected readonly items = computed(() => flatItems(this.results(), this.filter()));
  protected readonly shows = computed(() => {
    const r = this.results();
    const f = this.filter();
    return {
      produits: sectionShown('produits', f, r),
      clients: sectionShown('clients', f, r),
      factures: sectionShown('factures', f, r),
    };
  });
  /** Where each section starts in the list the arrows move over. */
  protected readonly offsets = computed(() => {
    const r = this.results();
    const s = this.shows();
    const clients = s.produits ? r.produits.length : 0;
    const factures = clients + (s.clients ? r.clients.length : 0);
    return { produits: 0, clients, factures };
  });

  protected readonly chips: readonly { filter: SearchFilter; label: string }[] = [
    { filter: 'all', label: 'Tout' },
    { filter: 'produits', label: '# Produits' },
    { filter: 'clients', label: '@ Clients' },
    { filter: 'factures', label: '! Factures' },
  ];
  protected readonly counted = counted;
  protected readonly chipCount = chipCount;

  private readonly typed = new Subject<string>();
  private readonly searches = new Subject<SearchRequest>();
  private copiedTimer: ReturnType<typeof setTimeout> | undefined;

  constructor() {
    const destroyRef = inject(DestroyRef);
    this.typed
      .pipe(debounceTime(TYPING_PAUSE_MS), distinctUntilChanged(), takeUntilDestroyed(destroyRef))
      .subscribe((query) => this.search(query));
    this.searches
      .pipe(
        switchMap((request) =>
          this.data
            .getAll<unknown>(
              `${ApiEndpoints.GLOBAL_SEARCH}?${searchQuery(request.query, request.filter)}`,
            )
            .pipe(
              map((answer) => resultsOf(answer)),
              catchError(() => of(null)),
            ),
        ),
        takeUntilDestroyed(destroyRef),
      )
      .subscribe((answer) => {
        if (answer !== null) this.results.set(answer);
        this.loading.set(false);
      });
    effect(() => {
      if (this.isOpen()) untracked(() => this.opened());
    });
    destroyRef.onDestroy(() => clearTimeout(this.copiedTimer));
  }

  protected onInput(text: string): void {
    this.query.set(text);
    const asked = filterOfQuery(text);
    if (asked !== null) this.filter.set(asked);
    this.selected.set(0);
    this.typed.next(text);
  }

  protected chooseFilter(filter: SearchFilter): void {
    this.filter.set(filter);
    this.query.set(rewriteForFilter(this.query(), filter));
    this.selected.set(0);
    this.search(this.query());
    setTimeout(() => this.field()?.nativeElement.focus(), 10);
  }

  protected clear(): void {
    this.query.set('');
    this.filter.set('all');
    this.selected.set(0);
    this.search('');
    this.field()?.nativeElement.focus();
  }

  protected onKey(event: KeyboardEvent): void {
    if (!this.isOpen()) return;
    if (event.key === 'Escape') {
      this.closed.emit();
      return;
    }
    const count = this.items().length;
    if (count === 0) return;
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      this.selected.set(moveSelection(this.selected(), event.key === 'ArrowDown' ? 1 : -1, count));
      const index = this.selected();
      setTimeout(() => this.scrollToItem(index), 10);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      const item = this.items()[Math.min(this.selected(), count - 1)];
      if (item) this.open(item);
    }
  }

  protected open(item: SearchItem): void {
    this.closed.emit();
    void this.router.navigateByUrl(this.loader.link(targetPath(item)));
  }

  protected toggleBranches(event: Event, product: ProductHit): void {
    event.stopPropagation();
    this.expanded.set(this.expanded() === product.id ? null : product.id);
  }

  protected copyKey(product: ProductHit, branch: BranchStock): string {
    return `${product.id}:${branch.boutique_id}`;
  }

  protected copyBranch(event: Event, product: ProductHit, branch: BranchStock): void {
    event.stopPropagation();
    const key = this.copyKey(product, branch);
    const clipboard = globalThis.navigator?.clipboard;
    if (!clipboard) return;
    clipboard.writeText(branchCopyText(product.nom, branch)).then(
      () => {
        clearTimeout(this.copiedTimer);
        this.copied.set(key);
        this.copiedTimer = setTimeout(() => {
          if (this.copied() === key) this.copied.set(null);
        }, COPIED_MS);
      },
      () => undefined,
    );
  }

  protected grouped(n: number | null | undefined): string {
    return frenchDigits(typeof n === 'number' && Number.isFinite(n) ? n : 0);
  }

  private opened(): void {
    this.selected.set(0);
    setTimeout(() => {
      const input = this.field()?.nativeElement;
      input?.focus();
      input?.select();
    }, 50);
    this.search(this.query());
  }

  private search(query: string): void {
    this.loading.set(true);
    this.searches.next({ query, filter: this.filter() });
  }

  private scrollToItem(index: number): void {
    const el = this.host.nativeElement.querySelector(`[data-index="${index}"]`);
    el?.scrollIntoView?.({ block: 'nearest', behavior: 'smooth' });
  }
}
