import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';

import { App } from './app';

describe('App', () => {
  beforeEach(async () => {
    await TestBed.configureTestingModule({
      imports: [App],
      providers: [provideRouter([])],
    }).compileComponents();
  });

  it('renders the start screen with the product name and its French subtitle', async () => {
    const fixture = TestBed.createComponent(App);
    fixture.detectChanges();
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    expect(root.querySelector('h1')?.textContent?.trim()).toBe('Tobaro');
    expect(root.querySelector('.brand-subtitle')?.textContent?.trim()).toBe(
      'Logiciel de gestion de boutique professionnel',
    );
    expect(root.querySelector('router-outlet')).not.toBeNull();
    expect(root.querySelector('ngx-spinner')).not.toBeNull();
  });
});
