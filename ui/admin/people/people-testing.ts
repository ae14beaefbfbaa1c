import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import type { Type } from '@angular/core';
import { TestBed, type ComponentFixture } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { vi } from 'vitest';

import { BusyService } from '../../core/feedback/busy.service';

/** The toasts a screen shows, recorded. */
export interface ToastRecorder {
  readonly success: ReturnType<typeof vi.fn>;
  readonly error: ReturnType<typeof vi.fn>;
  readonly warning: ReturnType<typeof vi.fn>;
  readonly info: ReturnType<typeof vi.fn>;
}

/** A staff screen over the real services and a scripted service answer, signed in as `session`. */
export interface ScreenHarness<T> {
  readonly fixture: ComponentFixture<T>;
  readonly root: HTMLElement;
  readonly backend: HttpTestingController;
  readonly toasts: ToastRecorder;
  /** Lets pending answers reach the screen and redraws it. */
  settle(): Promise<void>;
}

export function signInAs(role: string, userId = '1', shop = 'Boutique Centrale'): void {
  localStorage.clear();
  localStorage.setItem('access_token', 'jeton');
  localStorage.setItem('user_id', userId);
  localStorage.setItem('user_role', role);
  localStorage.setItem('boutique_id', '3');
  localStorage.setItem('boutique_nom', shop);
}

export function configureScreen(providers: unknown[] = []): ToastRecorder {
  const toasts: ToastRecorder = {
    success: vi.fn(),
    error: vi.fn(),
    warning: vi.fn(),
    info: vi.fn(),
  };
  TestBed.configureTestingModule({
    providers: [
      provideHttpClient(),
      provideHttpClientTesting(),
      // Every address leads somewhere quiet: the screens' navigations are checked by spying.
      provideRouter([{ path: '**', children: [] }]),
      { provide: ToastrService, useValue: toasts },
      { provide: BusyService, useValue: { show: vi.fn(), hide: vi.fn() } },
      ...(providers as never[]),
    ],
  });
  return toasts;
}

export async function openScreen<T>(
  screen: Type<T>,
  toasts: ToastRecorder,
): Promise<ScreenHarness<T>> {
  const fixture = TestBed.createComponent(screen);
  fixture.autoDetectChanges();
  await fixture.whenStable();
  const settle = async () => {
    await fixture.whenStable();
    fixture.detectChanges();
  };
  return {
    fixture,
    root: fixture.nativeElement as HTMLElement,
    backend: TestBed.inject(HttpTestingController),
    toasts,
    settle,
  };
}

/** Types into a field as a user does. */
export function typeInto(root: HTMLElement, selector: string, value: string): void {
  const input = root.querySelector(selector) as HTMLInputElement;
  input.value = value;
  input.dispatchEvent(new Event('input'));
  input.dispatchEvent(new Event('blur'));
}

/** Picks an option of a list as a user does. */
export function choose(root: HTMLElement, selector: string, value: string): void {
  const select = root.querySelector(selector) as HTMLSelectElement;
  const index = Array.from(select.options).findIndex(
    (o) => o.value === value || o.value.endsWith(`: ${value}`),
  );
  if (index < 0) throw new Error(`no option ${value} in ${selector}`);
  select.selectedIndex = index;
  select.dispatchEvent(new Event('change'));
}

export function textOf(root: HTMLElement, selector: string): string {
  return (root.querySelector(selector)?.textContent ?? '').replace(/\s+/g, ' ').trim();
}
