import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';

import { BusyService } from '../feedback/busy.service';
import { App } from './app';

describe('App', () => {
  beforeEach(async () => {
    await TestBed.configureTestingModule({
      imports: [App],
      providers: [provideRouter([])],
    }).compileComponents();
  });

  it('holds the router outlet and the busy overlay, with the text a screen gives it', async () => {
    const fixture = TestBed.createComponent(App);
    TestBed.inject(BusyService).show('Chargement des établissements...');
    fixture.detectChanges();
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    expect(root.querySelector('router-outlet')).not.toBeNull();
    expect(root.querySelector('ngx-spinner')).not.toBeNull();
    expect(root.querySelector('.busy-text')?.textContent?.trim()).toBe('Chargement des établissements...');
  });
});
